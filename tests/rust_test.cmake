# SPDX-License-Identifier: MIT
# The Rust crate (rust/) as its users check it, offline, with no crate from
# a registry: cargo test (every golden word's report is the crate's
# Display of it, and the doc's example), cargo clippy with every warning an
# error, and cargo doc with every warning an error. A missing cargo, or a
# cargo without clippy, is said and skipped; under CI, which installs them,
# that fails.
#
# cmake -DCARGO=... -DCRATE=... -DTARGET=... -P rust_test.cmake
function(skip_or_fail why)
  if("$ENV{CI}" STREQUAL "true")
    message(FATAL_ERROR "${why}, and CI installs it")
  endif()
  message("SKIPPED: ${why}")
endfunction()

if(NOT CARGO)
  skip_or_fail("cargo is missing")
  return()
endif()
set(ENV{CARGO_TARGET_DIR} "${TARGET}")
set(ENV{RUSTDOCFLAGS} "-D warnings")
function(cargo)
  execute_process(COMMAND "${CARGO}" ${ARGN} WORKING_DIRECTORY "${CRATE}" RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cargo ${ARGN} failed:\n${out}\n${err}")
  endif()
  message("cargo ${ARGN}: passed")
endfunction()
cargo(test --offline)
cargo(doc --offline --no-deps)
execute_process(COMMAND "${CARGO}" clippy --version RESULT_VARIABLE has_clippy OUTPUT_QUIET ERROR_QUIET)
if(has_clippy EQUAL 0)
  cargo(clippy --offline --all-targets -- -D warnings)
else()
  skip_or_fail("cargo clippy is missing")
endif()
