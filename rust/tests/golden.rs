// SPDX-License-Identifier: MIT
//! The crate against the tool: every golden word's report (tests/golden,
//! which the tool's own tests hold to the tool byte for byte) is the
//! crate's Display of the word; the getters, setters and enums agree with
//! the table.
use std::fs;
use std::path::PathBuf;

use ctlword::{ControlWord, Unnamed, FIELDS};

fn golden() -> PathBuf {
    PathBuf::from(env!("CARGO_MANIFEST_DIR")).join("../tests/golden")
}

fn words() -> Vec<String> {
    let list = fs::read_to_string(golden().join("words")).expect("tests/golden/words");
    list.lines()
        .filter(|line| !line.trim().is_empty() && !line.starts_with('#'))
        .map(|line| line.split_whitespace().next().unwrap().to_string())
        .collect()
}

#[test]
fn every_golden_word_s_report_is_the_tool_s() {
    let words = words();
    assert!(!words.is_empty());
    for word in words {
        let value = u32::from_str_radix(&word, 16).expect("a golden word in hexadecimal");
        let report = fs::read_to_string(golden().join(format!("{word}.txt"))).expect("its report");
        assert_eq!(ControlWord(value).to_string(), report, "word {word}");
    }
}

#[test]
fn every_field_alike_is_the_tool_s() {
    // The words whose every field holds one value, as the tool's test makes them.
    let most = FIELDS.iter().map(|f| (1u32 << f.width) - 1).max().unwrap();
    let mut all = String::new();
    for v in 0..=most {
        let word = FIELDS
            .iter()
            .fold(0u32, |w, f| w | ((v & ((1 << f.width) - 1)) << f.shift));
        all += &ControlWord(word).to_string();
    }
    let expected =
        fs::read_to_string(golden().join("every_field_alike.txt")).expect("every_field_alike.txt");
    assert_eq!(all, expected);
}

#[test]
fn setters_and_getters_round_trip_and_touch_their_bits_alone() {
    let w = ControlWord(0xffff_ffff).with_bop(0).with_atype(0);
    assert_eq!((w.bop(), w.atype()), (0, 0));
    assert_eq!(w.0, !(ctlword::BOP_MASK | ctlword::ATYPE_MASK));
    assert_eq!(ControlWord(0).with_opcode(15).opcode(), 15);
}

#[test]
#[should_panic(expected = "the value is wider than bop")]
fn a_value_wider_than_its_field_is_refused() {
    let _ = ControlWord(0).with_bop(16);
}

#[test]
fn a_value_without_a_name_is_an_error_that_says_why() {
    assert_eq!(ctlword::Atype::try_from(4), Ok(ctlword::Atype::Blk));
    // A reserved value of atype and a reserved bit, as the table has them.
    let atype = FIELDS.iter().find(|f| f.name == "atype").unwrap();
    if let Some(&value) = atype.reserved.first() {
        let refused = ctlword::Atype::try_from(value as u8).unwrap_err();
        assert_eq!(
            refused,
            Unnamed {
                field: "atype",
                value,
                reserved: true
            }
        );
        assert_eq!(
            refused.to_string(),
            format!("atype is {value}, a reserved value")
        );
        assert!(ControlWord(value << atype.shift).reserved());
    }
    let top = 31 - ctlword::RESERVED_MASK.leading_zeros();
    assert!(ControlWord(1 << top).reserved());
    assert_eq!(ControlWord(1 << top).reserved_bits(), 1 << top);
    assert!(!ControlWord(0).reserved());
}
