// SPDX-License-Identifier: MIT
// The parent's own header: a block write with the source-only operation.
#pragma once

#include <cstdint>

#include <ctlword/control_word.hpp>

namespace parent {
inline constexpr std::uint32_t blk_source =
    ctlword::put<ctlword::layout::atype, ctlword::atype_blk>() |
    ctlword::put<ctlword::layout::bop, ctlword::bop_source>();
}  // namespace parent
