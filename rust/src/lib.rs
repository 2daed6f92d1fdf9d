// SPDX-License-Identifier: MIT
// The crate's documentation is docs/rust.md, whose example cargo test runs.
#![doc = include_str!("../../docs/rust.md")]
#![no_std]
#![forbid(unsafe_code)]
#![warn(missing_docs)]

use core::fmt;

// Written by ctlword-derive, and formatted as it writes it.
#[rustfmt::skip]
mod table;
pub use table::*;

/// A drawing-control word: its fields by the getters (`bop()`) and setters
/// (`with_bop()`) the table gives each.
#[derive(Clone, Copy, Debug, Default, PartialEq, Eq, Hash)]
pub struct ControlWord(pub u32);

/// A field of the word, as the report reads it.
#[derive(Clone, Copy, Debug)]
pub struct Field {
    /// Its name.
    pub name: &'static str,
    /// Its lowest bit.
    pub shift: u32,
    /// Its width in bits.
    pub width: u32,
    /// What stands before the value's text on its report line.
    pub label: &'static str,
    /// What stands after it.
    pub suffix: &'static str,
    /// The text of each value.
    pub texts: &'static [&'static str],
    /// Each named value and its short name.
    pub names: &'static [(u32, &'static str)],
    /// The values the engine gives no meaning.
    pub reserved: &'static [u32],
}

impl Field {
    /// The field's value in a word.
    #[must_use]
    pub const fn of(&self, word: u32) -> u32 {
        (word >> self.shift) & ((1 << self.width) - 1)
    }
}

/// A warning of the report: it stands before the line of field `before`
/// when field `field` holds `value` and field `other` does not hold
/// `other_value`.
#[derive(Clone, Copy, Debug)]
pub struct Warning {
    /// The field it reads first, by its place in `FIELDS`.
    pub field: usize,
    /// The value that field must hold.
    pub value: u32,
    /// The other field it reads.
    pub other: usize,
    /// The value the other field must not hold.
    pub other_value: u32,
    /// The field whose line it stands before.
    pub before: usize,
    /// Its line.
    pub text: &'static str,
}

impl Warning {
    /// Whether it is given for the word.
    #[must_use]
    pub const fn fires(&self, word: u32) -> bool {
        FIELDS[self.field].of(word) == self.value && FIELDS[self.other].of(word) != self.other_value
    }
}

/// A value of a field that has no name: one the engine gives no meaning
/// (`reserved`), or one of a two-way field's values that share one text.
/// An enum holds the named values alone, so that a match on it is a match
/// on meanings; a value without one is this error, never a guess.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub struct Unnamed {
    /// The field.
    pub field: &'static str,
    /// The value.
    pub value: u32,
    /// Whether the engine gives the value no meaning.
    pub reserved: bool,
}

impl fmt::Display for Unnamed {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        if self.reserved {
            write!(f, "{} is {}, a reserved value", self.field, self.value)
        } else {
            write!(
                f,
                "{} is {}, a value without a name",
                self.field, self.value
            )
        }
    }
}

impl ControlWord {
    /// Whether the report warns of the word.
    #[must_use]
    pub const fn warns(self) -> bool {
        let mut k = 0;
        while k < WARNINGS.len() {
            if WARNINGS[k].fires(self.0) {
                return true;
            }
            k += 1;
        }
        false
    }

    /// The reserved bits the word sets, in place.
    #[must_use]
    pub const fn reserved_bits(self) -> u32 {
        self.0 & RESERVED_MASK
    }

    /// Whether the word holds a value the engine gives no meaning, or sets a
    /// reserved bit.
    #[must_use]
    pub fn reserved(self) -> bool {
        self.reserved_bits() != 0 || FIELDS.iter().any(|f| f.reserved.contains(&f.of(self.0)))
    }
}

impl From<u32> for ControlWord {
    fn from(word: u32) -> Self {
        Self(word)
    }
}

/// The ctlword tool's report of the word, byte for byte: the value line,
/// then a line for each field, each warning before the line it names.
impl fmt::Display for ControlWord {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        // The word as a two's-complement signed 32-bit number.
        writeln!(
            f,
            "{}{}",
            VALUE_LABEL,
            i32::from_ne_bytes(self.0.to_ne_bytes())
        )?;
        for (k, field) in FIELDS.iter().enumerate() {
            for w in WARNINGS.iter().filter(|w| w.before == k && w.fires(self.0)) {
                writeln!(f, "{}", w.text)?;
            }
            let value = field.of(self.0) as usize;
            writeln!(f, "{}{}{}", field.label, field.texts[value], field.suffix)?;
        }
        Ok(())
    }
}
