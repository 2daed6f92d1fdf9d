// SPDX-License-Identifier: MIT
// The table of fields, for the crate: made by ctlword-derive from the decoder's
// table of fields; do not edit it by hand (cmake --build build --target
// ctlword_regen writes it anew).

use crate::{ControlWord, Field, Unnamed, Warning};

/// The label of the report's first line, before the word as a signed number.
pub const VALUE_LABEL: &str = "the val is : ";

/// The bits no field covers.
pub const RESERVED_MASK: u32 = 0x8100_8000;

/// The lowest bit of opcode: the drawing operation.
pub const OPCODE_SHIFT: u32 = 0;
/// The bits of opcode, in place.
pub const OPCODE_MASK: u32 = 0x0000_000f;
/// The lowest bit of atype: the access mode: replace, read-modify-write, block write, or a depth or Gouraud mode.
pub const ATYPE_SHIFT: u32 = 4;
/// The bits of atype, in place.
pub const ATYPE_MASK: u32 = 0x0000_0070;
/// The lowest bit of xyblit: linear or xy block transfer.
pub const XYBLIT_SHIFT: u32 = 7;
/// The bits of xyblit, in place.
pub const XYBLIT_MASK: u32 = 0x0000_0080;
/// The lowest bit of zmode: the depth compare.
pub const ZMODE_SHIFT: u32 = 8;
/// The bits of zmode, in place.
pub const ZMODE_MASK: u32 = 0x0000_0700;
/// The lowest bit of solid: a solid line or constant trapezoid, or else a hint that src0 to src3 may need loading.
pub const SOLID_SHIFT: u32 = 11;
/// The bits of solid, in place.
pub const SOLID_MASK: u32 = 0x0000_0800;
/// The lowest bit of arclear: whether registers ar0 to ar6 are set to 0.
pub const ARCLEAR_SHIFT: u32 = 12;
/// The bits of arclear, in place.
pub const ARCLEAR_MASK: u32 = 0x0000_1000;
/// The lowest bit of sgnclear: whether sgn is set to 0.
pub const SGNCLEAR_SHIFT: u32 = 13;
/// The bits of sgnclear, in place.
pub const SGNCLEAR_MASK: u32 = 0x0000_2000;
/// The lowest bit of shiftclear: whether shift is set to 0.
pub const SHIFTCLEAR_SHIFT: u32 = 14;
/// The bits of shiftclear, in place.
pub const SHIFTCLEAR_MASK: u32 = 0x0000_4000;
/// The lowest bit of bop: the boolean operation of destination D and source S, always the word's own.
pub const BOP_SHIFT: u32 = 16;
/// The bits of bop, in place.
pub const BOP_MASK: u32 = 0x000f_0000;
/// The lowest bit of opacity: an opaque object, or a partially opaque one for any value but 0.
pub const OPACITY_SHIFT: u32 = 20;
/// The bits of opacity, in place.
pub const OPACITY_MASK: u32 = 0x00f0_0000;
/// The lowest bit of bitmod: the format of the source data.
pub const BITMOD_SHIFT: u32 = 25;
/// The bits of bitmod, in place.
pub const BITMOD_MASK: u32 = 0x1e00_0000;
/// The lowest bit of pattern: whether patterning is enabled.
pub const PATTERN_SHIFT: u32 = 29;
/// The bits of pattern, in place.
pub const PATTERN_MASK: u32 = 0x2000_0000;
/// The lowest bit of bgtransparent: whether the background colour is transparent.
pub const BGTRANSPARENT_SHIFT: u32 = 30;
/// The bits of bgtransparent, in place.
pub const BGTRANSPARENT_MASK: u32 = 0x4000_0000;

impl ControlWord {
    /// the drawing operation (bits 0 to 3).
    #[must_use]
    pub const fn opcode(self) -> u8 {
        ((self.0 & OPCODE_MASK) >> OPCODE_SHIFT) as u8
    }
    /// The word with opcode set to `value`, which must fit its 4 bits.
    ///
    /// # Panics
    ///
    /// Where `value` is wider than opcode: a value never loses bits unseen.
    #[must_use]
    pub const fn with_opcode(self, value: u8) -> Self {
        assert!((value as u32) <= 15, "the value is wider than opcode");
        Self((self.0 & !OPCODE_MASK) | ((value as u32) << OPCODE_SHIFT))
    }
    /// the access mode: replace, read-modify-write, block write, or a depth or Gouraud mode (bits 4 to 6).
    #[must_use]
    pub const fn atype(self) -> u8 {
        ((self.0 & ATYPE_MASK) >> ATYPE_SHIFT) as u8
    }
    /// The word with atype set to `value`, which must fit its 3 bits.
    ///
    /// # Panics
    ///
    /// Where `value` is wider than atype: a value never loses bits unseen.
    #[must_use]
    pub const fn with_atype(self, value: u8) -> Self {
        assert!((value as u32) <= 7, "the value is wider than atype");
        Self((self.0 & !ATYPE_MASK) | ((value as u32) << ATYPE_SHIFT))
    }
    /// linear or xy block transfer (bit 7).
    #[must_use]
    pub const fn xyblit(self) -> u8 {
        ((self.0 & XYBLIT_MASK) >> XYBLIT_SHIFT) as u8
    }
    /// The word with xyblit set to `value`, which must fit its 1 bit.
    ///
    /// # Panics
    ///
    /// Where `value` is wider than xyblit: a value never loses bits unseen.
    #[must_use]
    pub const fn with_xyblit(self, value: u8) -> Self {
        assert!((value as u32) <= 1, "the value is wider than xyblit");
        Self((self.0 & !XYBLIT_MASK) | ((value as u32) << XYBLIT_SHIFT))
    }
    /// the depth compare (bits 8 to 10).
    #[must_use]
    pub const fn zmode(self) -> u8 {
        ((self.0 & ZMODE_MASK) >> ZMODE_SHIFT) as u8
    }
    /// The word with zmode set to `value`, which must fit its 3 bits.
    ///
    /// # Panics
    ///
    /// Where `value` is wider than zmode: a value never loses bits unseen.
    #[must_use]
    pub const fn with_zmode(self, value: u8) -> Self {
        assert!((value as u32) <= 7, "the value is wider than zmode");
        Self((self.0 & !ZMODE_MASK) | ((value as u32) << ZMODE_SHIFT))
    }
    /// a solid line or constant trapezoid, or else a hint that src0 to src3 may need loading (bit 11).
    #[must_use]
    pub const fn solid(self) -> u8 {
        ((self.0 & SOLID_MASK) >> SOLID_SHIFT) as u8
    }
    /// The word with solid set to `value`, which must fit its 1 bit.
    ///
    /// # Panics
    ///
    /// Where `value` is wider than solid: a value never loses bits unseen.
    #[must_use]
    pub const fn with_solid(self, value: u8) -> Self {
        assert!((value as u32) <= 1, "the value is wider than solid");
        Self((self.0 & !SOLID_MASK) | ((value as u32) << SOLID_SHIFT))
    }
    /// whether registers ar0 to ar6 are set to 0 (bit 12).
    #[must_use]
    pub const fn arclear(self) -> u8 {
        ((self.0 & ARCLEAR_MASK) >> ARCLEAR_SHIFT) as u8
    }
    /// The word with arclear set to `value`, which must fit its 1 bit.
    ///
    /// # Panics
    ///
    /// Where `value` is wider than arclear: a value never loses bits unseen.
    #[must_use]
    pub const fn with_arclear(self, value: u8) -> Self {
        assert!((value as u32) <= 1, "the value is wider than arclear");
        Self((self.0 & !ARCLEAR_MASK) | ((value as u32) << ARCLEAR_SHIFT))
    }
    /// whether sgn is set to 0 (bit 13).
    #[must_use]
    pub const fn sgnclear(self) -> u8 {
        ((self.0 & SGNCLEAR_MASK) >> SGNCLEAR_SHIFT) as u8
    }
    /// The word with sgnclear set to `value`, which must fit its 1 bit.
    ///
    /// # Panics
    ///
    /// Where `value` is wider than sgnclear: a value never loses bits unseen.
    #[must_use]
    pub const fn with_sgnclear(self, value: u8) -> Self {
        assert!((value as u32) <= 1, "the value is wider than sgnclear");
        Self((self.0 & !SGNCLEAR_MASK) | ((value as u32) << SGNCLEAR_SHIFT))
    }
    /// whether shift is set to 0 (bit 14).
    #[must_use]
    pub const fn shiftclear(self) -> u8 {
        ((self.0 & SHIFTCLEAR_MASK) >> SHIFTCLEAR_SHIFT) as u8
    }
    /// The word with shiftclear set to `value`, which must fit its 1 bit.
    ///
    /// # Panics
    ///
    /// Where `value` is wider than shiftclear: a value never loses bits unseen.
    #[must_use]
    pub const fn with_shiftclear(self, value: u8) -> Self {
        assert!((value as u32) <= 1, "the value is wider than shiftclear");
        Self((self.0 & !SHIFTCLEAR_MASK) | ((value as u32) << SHIFTCLEAR_SHIFT))
    }
    /// the boolean operation of destination D and source S, always the word's own (bits 16 to 19).
    #[must_use]
    pub const fn bop(self) -> u8 {
        ((self.0 & BOP_MASK) >> BOP_SHIFT) as u8
    }
    /// The word with bop set to `value`, which must fit its 4 bits.
    ///
    /// # Panics
    ///
    /// Where `value` is wider than bop: a value never loses bits unseen.
    #[must_use]
    pub const fn with_bop(self, value: u8) -> Self {
        assert!((value as u32) <= 15, "the value is wider than bop");
        Self((self.0 & !BOP_MASK) | ((value as u32) << BOP_SHIFT))
    }
    /// an opaque object, or a partially opaque one for any value but 0 (bits 20 to 23).
    #[must_use]
    pub const fn opacity(self) -> u8 {
        ((self.0 & OPACITY_MASK) >> OPACITY_SHIFT) as u8
    }
    /// The word with opacity set to `value`, which must fit its 4 bits.
    ///
    /// # Panics
    ///
    /// Where `value` is wider than opacity: a value never loses bits unseen.
    #[must_use]
    pub const fn with_opacity(self, value: u8) -> Self {
        assert!((value as u32) <= 15, "the value is wider than opacity");
        Self((self.0 & !OPACITY_MASK) | ((value as u32) << OPACITY_SHIFT))
    }
    /// the format of the source data (bits 25 to 28).
    #[must_use]
    pub const fn bitmod(self) -> u8 {
        ((self.0 & BITMOD_MASK) >> BITMOD_SHIFT) as u8
    }
    /// The word with bitmod set to `value`, which must fit its 4 bits.
    ///
    /// # Panics
    ///
    /// Where `value` is wider than bitmod: a value never loses bits unseen.
    #[must_use]
    pub const fn with_bitmod(self, value: u8) -> Self {
        assert!((value as u32) <= 15, "the value is wider than bitmod");
        Self((self.0 & !BITMOD_MASK) | ((value as u32) << BITMOD_SHIFT))
    }
    /// whether patterning is enabled (bit 29).
    #[must_use]
    pub const fn pattern(self) -> u8 {
        ((self.0 & PATTERN_MASK) >> PATTERN_SHIFT) as u8
    }
    /// The word with pattern set to `value`, which must fit its 1 bit.
    ///
    /// # Panics
    ///
    /// Where `value` is wider than pattern: a value never loses bits unseen.
    #[must_use]
    pub const fn with_pattern(self, value: u8) -> Self {
        assert!((value as u32) <= 1, "the value is wider than pattern");
        Self((self.0 & !PATTERN_MASK) | ((value as u32) << PATTERN_SHIFT))
    }
    /// whether the background colour is transparent (bit 30).
    #[must_use]
    pub const fn bgtransparent(self) -> u8 {
        ((self.0 & BGTRANSPARENT_MASK) >> BGTRANSPARENT_SHIFT) as u8
    }
    /// The word with bgtransparent set to `value`, which must fit its 1 bit.
    ///
    /// # Panics
    ///
    /// Where `value` is wider than bgtransparent: a value never loses bits unseen.
    #[must_use]
    pub const fn with_bgtransparent(self, value: u8) -> Self {
        assert!((value as u32) <= 1, "the value is wider than bgtransparent");
        Self((self.0 & !BGTRANSPARENT_MASK) | ((value as u32) << BGTRANSPARENT_SHIFT))
    }
}

/// The named values of opcode: the drawing operation.
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash)]
#[repr(u8)]
pub enum Opcode {
    /// 0: line_open
    LineOpen = 0,
    /// 1: autoline_open
    AutolineOpen = 1,
    /// 2: line_close
    LineClose = 2,
    /// 3: autoline_close
    AutolineClose = 3,
    /// 4: trapezoid
    Trapezoid = 4,
    /// 5: trapezoid texture map
    TrapezoidTexture = 5,
    /// 8: bitblt
    Bitblt = 8,
    /// 9: iload
    Iload = 9,
    /// 12: fbitblt
    Fbitblt = 12,
    /// 13: iload scale
    IloadScale = 13,
    /// 15: iload filter
    IloadFilter = 15,
}

impl TryFrom<u8> for Opcode {
    type Error = Unnamed;

    fn try_from(value: u8) -> Result<Self, Unnamed> {
        match value {
            0 => Ok(Self::LineOpen),
            1 => Ok(Self::AutolineOpen),
            2 => Ok(Self::LineClose),
            3 => Ok(Self::AutolineClose),
            4 => Ok(Self::Trapezoid),
            5 => Ok(Self::TrapezoidTexture),
            8 => Ok(Self::Bitblt),
            9 => Ok(Self::Iload),
            12 => Ok(Self::Fbitblt),
            13 => Ok(Self::IloadScale),
            15 => Ok(Self::IloadFilter),
            _ => Err(Unnamed { field: "opcode", value: u32::from(value), reserved: matches!(value, 6 | 7 | 10 | 11 | 14) }),
        }
    }
}

impl Opcode {
    /// The value's short name, as the C header and the report name it.
    #[must_use]
    pub const fn name(self) -> &'static str {
        match self {
            Self::LineOpen => "line_open",
            Self::AutolineOpen => "autoline_open",
            Self::LineClose => "line_close",
            Self::AutolineClose => "autoline_close",
            Self::Trapezoid => "trapezoid",
            Self::TrapezoidTexture => "trapezoid_texture",
            Self::Bitblt => "bitblt",
            Self::Iload => "iload",
            Self::Fbitblt => "fbitblt",
            Self::IloadScale => "iload_scale",
            Self::IloadFilter => "iload_filter",
        }
    }
}

/// The named values of atype: the access mode: replace, read-modify-write, block write, or a depth or Gouraud mode.
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash)]
#[repr(u8)]
pub enum Atype {
    /// 0: rpl - Write (Replace)
    Rpl = 0,
    /// 1: rstr - read-modify-write (raster)
    Rstr = 1,
    /// 3: z1 - depth mode with gouraud
    Z1 = 3,
    /// 4: blk - block write mode
    Blk = 4,
    /// 7: I - Gouraud (with depth compare)
    I = 7,
}

impl TryFrom<u8> for Atype {
    type Error = Unnamed;

    fn try_from(value: u8) -> Result<Self, Unnamed> {
        match value {
            0 => Ok(Self::Rpl),
            1 => Ok(Self::Rstr),
            3 => Ok(Self::Z1),
            4 => Ok(Self::Blk),
            7 => Ok(Self::I),
            _ => Err(Unnamed { field: "atype", value: u32::from(value), reserved: matches!(value, 2 | 5 | 6) }),
        }
    }
}

impl Atype {
    /// The value's short name, as the C header and the report name it.
    #[must_use]
    pub const fn name(self) -> &'static str {
        match self {
            Self::Rpl => "rpl",
            Self::Rstr => "rstr",
            Self::Z1 => "z1",
            Self::Blk => "blk",
            Self::I => "i",
        }
    }
}

/// The named values of xyblit: linear or xy block transfer.
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash)]
#[repr(u8)]
pub enum Xyblit {
    /// 0: linear bitblt
    Linear = 0,
    /// 1: xy bitblt
    Xy = 1,
}

impl TryFrom<u8> for Xyblit {
    type Error = Unnamed;

    fn try_from(value: u8) -> Result<Self, Unnamed> {
        match value {
            0 => Ok(Self::Linear),
            1 => Ok(Self::Xy),
            _ => Err(Unnamed { field: "xyblit", value: u32::from(value), reserved: false }),
        }
    }
}

impl Xyblit {
    /// The value's short name, as the C header and the report name it.
    #[must_use]
    pub const fn name(self) -> &'static str {
        match self {
            Self::Linear => "linear",
            Self::Xy => "xy",
        }
    }
}

/// The named values of zmode: the depth compare.
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash)]
#[repr(u8)]
pub enum Zmode {
    /// 0: NOZCMP - always
    Nozcmp = 0,
    /// 2: ZE - depth =
    Ze = 2,
    /// 3: zne - depth !=
    Zne = 3,
    /// 4: zlt
    Zlt = 4,
    /// 5: zlte
    Zlte = 5,
    /// 6: zgt
    Zgt = 6,
    /// 7: zgte
    Zgte = 7,
}

impl TryFrom<u8> for Zmode {
    type Error = Unnamed;

    fn try_from(value: u8) -> Result<Self, Unnamed> {
        match value {
            0 => Ok(Self::Nozcmp),
            2 => Ok(Self::Ze),
            3 => Ok(Self::Zne),
            4 => Ok(Self::Zlt),
            5 => Ok(Self::Zlte),
            6 => Ok(Self::Zgt),
            7 => Ok(Self::Zgte),
            _ => Err(Unnamed { field: "zmode", value: u32::from(value), reserved: matches!(value, 1) }),
        }
    }
}

impl Zmode {
    /// The value's short name, as the C header and the report name it.
    #[must_use]
    pub const fn name(self) -> &'static str {
        match self {
            Self::Nozcmp => "nozcmp",
            Self::Ze => "ze",
            Self::Zne => "zne",
            Self::Zlt => "zlt",
            Self::Zlte => "zlte",
            Self::Zgt => "zgt",
            Self::Zgte => "zgte",
        }
    }
}

/// The named values of solid: a solid line or constant trapezoid, or else a hint that src0 to src3 may need loading.
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash)]
#[repr(u8)]
pub enum Solid {
    /// 0: src0 - 3 may need to be loaded
    Shaded = 0,
    /// 1: solid line or constant trapezoid
    Solid = 1,
}

impl TryFrom<u8> for Solid {
    type Error = Unnamed;

    fn try_from(value: u8) -> Result<Self, Unnamed> {
        match value {
            0 => Ok(Self::Shaded),
            1 => Ok(Self::Solid),
            _ => Err(Unnamed { field: "solid", value: u32::from(value), reserved: false }),
        }
    }
}

impl Solid {
    /// The value's short name, as the C header and the report name it.
    #[must_use]
    pub const fn name(self) -> &'static str {
        match self {
            Self::Shaded => "shaded",
            Self::Solid => "solid",
        }
    }
}

/// The named values of arclear: whether registers ar0 to ar6 are set to 0.
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash)]
#[repr(u8)]
pub enum Arclear {
    /// 0: you may need to set ar0-6.
    Keep = 0,
    /// 1: ar0-ar6 = 0
    Clear = 1,
}

impl TryFrom<u8> for Arclear {
    type Error = Unnamed;

    fn try_from(value: u8) -> Result<Self, Unnamed> {
        match value {
            0 => Ok(Self::Keep),
            1 => Ok(Self::Clear),
            _ => Err(Unnamed { field: "arclear", value: u32::from(value), reserved: false }),
        }
    }
}

impl Arclear {
    /// The value's short name, as the C header and the report name it.
    #[must_use]
    pub const fn name(self) -> &'static str {
        match self {
            Self::Keep => "keep",
            Self::Clear => "clear",
        }
    }
}

/// The named values of sgnclear: whether sgn is set to 0.
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash)]
#[repr(u8)]
pub enum Sgnclear {
    /// 0: sgn is not affected
    Keep = 0,
    /// 1: sgn = 0
    Clear = 1,
}

impl TryFrom<u8> for Sgnclear {
    type Error = Unnamed;

    fn try_from(value: u8) -> Result<Self, Unnamed> {
        match value {
            0 => Ok(Self::Keep),
            1 => Ok(Self::Clear),
            _ => Err(Unnamed { field: "sgnclear", value: u32::from(value), reserved: false }),
        }
    }
}

impl Sgnclear {
    /// The value's short name, as the C header and the report name it.
    #[must_use]
    pub const fn name(self) -> &'static str {
        match self {
            Self::Keep => "keep",
            Self::Clear => "clear",
        }
    }
}

/// The named values of shiftclear: whether shift is set to 0.
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash)]
#[repr(u8)]
pub enum Shiftclear {
    /// 0: shift is not affected
    Keep = 0,
    /// 1: shift = 0
    Clear = 1,
}

impl TryFrom<u8> for Shiftclear {
    type Error = Unnamed;

    fn try_from(value: u8) -> Result<Self, Unnamed> {
        match value {
            0 => Ok(Self::Keep),
            1 => Ok(Self::Clear),
            _ => Err(Unnamed { field: "shiftclear", value: u32::from(value), reserved: false }),
        }
    }
}

impl Shiftclear {
    /// The value's short name, as the C header and the report name it.
    #[must_use]
    pub const fn name(self) -> &'static str {
        match self {
            Self::Keep => "keep",
            Self::Clear => "clear",
        }
    }
}

/// The named values of bop: the boolean operation of destination D and source S, always the word's own.
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash)]
#[repr(u8)]
pub enum Bop {
    /// 0: 0
    Zero = 0,
    /// 1: ~(D|S)
    Nor = 1,
    /// 2: D & ~S
    DAndNotS = 2,
    /// 3: ~S
    NotS = 3,
    /// 4: (~D) & S
    NotDAndS = 4,
    /// 5: ~D
    NotD = 5,
    /// 6: D ^ S
    Xor = 6,
    /// 7: ~ (D & S)
    Nand = 7,
    /// 8: D & S
    And = 8,
    /// 9: ~(D^S)
    Xnor = 9,
    /// 10: D
    D = 10,
    /// 11: D | ~S
    DOrNotS = 11,
    /// 12: S
    Source = 12,
    /// 13: (~D) | S
    NotDOrS = 13,
    /// 14: D | S
    Or = 14,
    /// 15: 1
    One = 15,
}

impl TryFrom<u8> for Bop {
    type Error = Unnamed;

    fn try_from(value: u8) -> Result<Self, Unnamed> {
        match value {
            0 => Ok(Self::Zero),
            1 => Ok(Self::Nor),
            2 => Ok(Self::DAndNotS),
            3 => Ok(Self::NotS),
            4 => Ok(Self::NotDAndS),
            5 => Ok(Self::NotD),
            6 => Ok(Self::Xor),
            7 => Ok(Self::Nand),
            8 => Ok(Self::And),
            9 => Ok(Self::Xnor),
            10 => Ok(Self::D),
            11 => Ok(Self::DOrNotS),
            12 => Ok(Self::Source),
            13 => Ok(Self::NotDOrS),
            14 => Ok(Self::Or),
            15 => Ok(Self::One),
            _ => Err(Unnamed { field: "bop", value: u32::from(value), reserved: false }),
        }
    }
}

impl Bop {
    /// The value's short name, as the C header and the report name it.
    #[must_use]
    pub const fn name(self) -> &'static str {
        match self {
            Self::Zero => "zero",
            Self::Nor => "nor",
            Self::DAndNotS => "d_and_not_s",
            Self::NotS => "not_s",
            Self::NotDAndS => "not_d_and_s",
            Self::NotD => "not_d",
            Self::Xor => "xor",
            Self::Nand => "nand",
            Self::And => "and",
            Self::Xnor => "xnor",
            Self::D => "d",
            Self::DOrNotS => "d_or_not_s",
            Self::Source => "source",
            Self::NotDOrS => "not_d_or_s",
            Self::Or => "or",
            Self::One => "one",
        }
    }
}

/// The named values of opacity: an opaque object, or a partially opaque one for any value but 0.
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash)]
#[repr(u8)]
pub enum Opacity {
    /// 0: opaque object
    Opaque = 0,
}

impl TryFrom<u8> for Opacity {
    type Error = Unnamed;

    fn try_from(value: u8) -> Result<Self, Unnamed> {
        match value {
            0 => Ok(Self::Opaque),
            _ => Err(Unnamed { field: "opacity", value: u32::from(value), reserved: false }),
        }
    }
}

impl Opacity {
    /// The value's short name, as the C header and the report name it.
    #[must_use]
    pub const fn name(self) -> &'static str {
        match self {
            Self::Opaque => "opaque",
        }
    }
}

/// The named values of bitmod: the format of the source data.
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash)]
#[repr(u8)]
pub enum Bitmod {
    /// 0: BMONOLEF - Source is mono, or if iload, source is little endian
    Bmonolef = 0,
    /// 1: BPLAN - source is mono from one plane
    Bplan = 1,
    /// 2: BFCOL - source is colour, and is formatted from host
    Bfcol = 2,
    /// 3: BU32BGR - source is colour. For ILOAD, it's in 32bpp, BGR format
    Bu32bgr = 3,
    /// 4: BMONOWEF - source is mono, or if iload, source is windows format
    Bmonowef = 4,
    /// 7: BU32RGB - source is colour, or if iload, source is 32 bpp RGB
    Bu32rgb = 7,
    /// 11: BU24BGR - source is colour, of if iload, source is 24 bpp BGR
    Bu24bgr = 11,
    /// 14: BUYUV - source is color, or for ILOAD, it's in 4:2:2 YUV format
    Buyuv = 14,
    /// 15: BU24RGB - source is color, or for ILOAD, it's in 24 bpp RGB
    Bu24rgb = 15,
}

impl TryFrom<u8> for Bitmod {
    type Error = Unnamed;

    fn try_from(value: u8) -> Result<Self, Unnamed> {
        match value {
            0 => Ok(Self::Bmonolef),
            1 => Ok(Self::Bplan),
            2 => Ok(Self::Bfcol),
            3 => Ok(Self::Bu32bgr),
            4 => Ok(Self::Bmonowef),
            7 => Ok(Self::Bu32rgb),
            11 => Ok(Self::Bu24bgr),
            14 => Ok(Self::Buyuv),
            15 => Ok(Self::Bu24rgb),
            _ => Err(Unnamed { field: "bitmod", value: u32::from(value), reserved: matches!(value, 5 | 6 | 8 | 9 | 10 | 12 | 13) }),
        }
    }
}

impl Bitmod {
    /// The value's short name, as the C header and the report name it.
    #[must_use]
    pub const fn name(self) -> &'static str {
        match self {
            Self::Bmonolef => "bmonolef",
            Self::Bplan => "bplan",
            Self::Bfcol => "bfcol",
            Self::Bu32bgr => "bu32bgr",
            Self::Bmonowef => "bmonowef",
            Self::Bu32rgb => "bu32rgb",
            Self::Bu24bgr => "bu24bgr",
            Self::Buyuv => "buyuv",
            Self::Bu24rgb => "bu24rgb",
        }
    }
}

/// The named values of pattern: whether patterning is enabled.
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash)]
#[repr(u8)]
pub enum Pattern {
    /// 0: patterning disabled
    Off = 0,
    /// 1: patterning enabled
    On = 1,
}

impl TryFrom<u8> for Pattern {
    type Error = Unnamed;

    fn try_from(value: u8) -> Result<Self, Unnamed> {
        match value {
            0 => Ok(Self::Off),
            1 => Ok(Self::On),
            _ => Err(Unnamed { field: "pattern", value: u32::from(value), reserved: false }),
        }
    }
}

impl Pattern {
    /// The value's short name, as the C header and the report name it.
    #[must_use]
    pub const fn name(self) -> &'static str {
        match self {
            Self::Off => "off",
            Self::On => "on",
        }
    }
}

/// The named values of bgtransparent: whether the background colour is transparent.
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash)]
#[repr(u8)]
pub enum Bgtransparent {
    /// 0: background colour is opaque
    Opaque = 0,
    /// 1: background colour is transparent
    Transparent = 1,
}

impl TryFrom<u8> for Bgtransparent {
    type Error = Unnamed;

    fn try_from(value: u8) -> Result<Self, Unnamed> {
        match value {
            0 => Ok(Self::Opaque),
            1 => Ok(Self::Transparent),
            _ => Err(Unnamed { field: "bgtransparent", value: u32::from(value), reserved: false }),
        }
    }
}

impl Bgtransparent {
    /// The value's short name, as the C header and the report name it.
    #[must_use]
    pub const fn name(self) -> &'static str {
        match self {
            Self::Opaque => "opaque",
            Self::Transparent => "transparent",
        }
    }
}

/// Every field, lowest bit first, as the report reads them.
pub const FIELDS: [Field; 13] = [
    Field {
        name: "opcode",
        shift: 0,
        width: 4,
        label: "opcode: ",
        suffix: "",
        texts: &["line_open", "autoline_open", "line_close", "autoline_close", "trapezoid", "trapezoid texture map", "reserved trap", "reserved trap", "bitblt", "iload", "reserved", "reserved", "fbitblt", "iload scale", "reserved", "iload filter"],
        names: &[(0, "line_open"), (1, "autoline_open"), (2, "line_close"), (3, "autoline_close"), (4, "trapezoid"), (5, "trapezoid_texture"), (8, "bitblt"), (9, "iload"), (12, "fbitblt"), (13, "iload_scale"), (15, "iload_filter")],
        reserved: &[6, 7, 10, 11, 14],
    },
    Field {
        name: "atype",
        shift: 4,
        width: 3,
        label: "atype: ",
        suffix: "",
        texts: &["rpl - Write (Replace)", "rstr - read-modify-write (raster)", "reserved", "z1 - depth mode with gouraud", "blk - block write mode", "reserved", "reserved", "I - Gouraud (with depth compare)"],
        names: &[(0, "rpl"), (1, "rstr"), (3, "z1"), (4, "blk"), (7, "i")],
        reserved: &[2, 5, 6],
    },
    Field {
        name: "xyblit",
        shift: 7,
        width: 1,
        label: "",
        suffix: "",
        texts: &["linear bitblt", "xy bitblt"],
        names: &[(0, "linear"), (1, "xy")],
        reserved: &[],
    },
    Field {
        name: "zmode",
        shift: 8,
        width: 3,
        label: "zmode: ",
        suffix: "",
        texts: &["NOZCMP - always", "reserved", "ZE - depth =", "zne - depth !=", "zlt", "zlte", "zgt", "zgte"],
        names: &[(0, "nozcmp"), (2, "ze"), (3, "zne"), (4, "zlt"), (5, "zlte"), (6, "zgt"), (7, "zgte")],
        reserved: &[1],
    },
    Field {
        name: "solid",
        shift: 11,
        width: 1,
        label: "",
        suffix: "",
        texts: &["src0 - 3 may need to be loaded", "solid line or constant trapezoid"],
        names: &[(0, "shaded"), (1, "solid")],
        reserved: &[],
    },
    Field {
        name: "arclear",
        shift: 12,
        width: 1,
        label: "",
        suffix: "",
        texts: &["you may need to set ar0-6.", "ar0-ar6 = 0"],
        names: &[(0, "keep"), (1, "clear")],
        reserved: &[],
    },
    Field {
        name: "sgnclear",
        shift: 13,
        width: 1,
        label: "",
        suffix: "",
        texts: &["sgn is not affected", "sgn = 0"],
        names: &[(0, "keep"), (1, "clear")],
        reserved: &[],
    },
    Field {
        name: "shiftclear",
        shift: 14,
        width: 1,
        label: "",
        suffix: "",
        texts: &["shift is not affected", "shift = 0"],
        names: &[(0, "keep"), (1, "clear")],
        reserved: &[],
    },
    Field {
        name: "bop",
        shift: 16,
        width: 4,
        label: "bop = ",
        suffix: ", where ~ = bitwise complement, ^ = xor",
        texts: &["0", "~(D|S)", "D & ~S", "~S", "(~D) & S", "~D", "D ^ S", "~ (D & S)", "D & S", "~(D^S)", "D", "D | ~S", "S", "(~D) | S", "D | S", "1"],
        names: &[(0, "zero"), (1, "nor"), (2, "d_and_not_s"), (3, "not_s"), (4, "not_d_and_s"), (5, "not_d"), (6, "xor"), (7, "nand"), (8, "and"), (9, "xnor"), (10, "d"), (11, "d_or_not_s"), (12, "source"), (13, "not_d_or_s"), (14, "or"), (15, "one")],
        reserved: &[],
    },
    Field {
        name: "opacity",
        shift: 20,
        width: 4,
        label: "",
        suffix: "",
        texts: &["opaque object", "partially opaque object", "partially opaque object", "partially opaque object", "partially opaque object", "partially opaque object", "partially opaque object", "partially opaque object", "partially opaque object", "partially opaque object", "partially opaque object", "partially opaque object", "partially opaque object", "partially opaque object", "partially opaque object", "partially opaque object"],
        names: &[(0, "opaque")],
        reserved: &[],
    },
    Field {
        name: "bitmod",
        shift: 25,
        width: 4,
        label: "bitmod: ",
        suffix: "",
        texts: &["BMONOLEF - Source is mono, or if iload, source is little endian", "BPLAN - source is mono from one plane", "BFCOL - source is colour, and is formatted from host", "BU32BGR - source is colour. For ILOAD, it's in 32bpp, BGR format", "BMONOWEF - source is mono, or if iload, source is windows format", "error! no such mode", "error! no such mode", "BU32RGB - source is colour, or if iload, source is 32 bpp RGB", "error! no such mode", "error! no such mode", "error! no such mode", "BU24BGR - source is colour, of if iload, source is 24 bpp BGR", "error! no such mode", "error! no such mode", "BUYUV - source is color, or for ILOAD, it's in 4:2:2 YUV format", "BU24RGB - source is color, or for ILOAD, it's in 24 bpp RGB"],
        names: &[(0, "bmonolef"), (1, "bplan"), (2, "bfcol"), (3, "bu32bgr"), (4, "bmonowef"), (7, "bu32rgb"), (11, "bu24bgr"), (14, "buyuv"), (15, "bu24rgb")],
        reserved: &[5, 6, 8, 9, 10, 12, 13],
    },
    Field {
        name: "pattern",
        shift: 29,
        width: 1,
        label: "",
        suffix: "",
        texts: &["patterning disabled", "patterning enabled"],
        names: &[(0, "off"), (1, "on")],
        reserved: &[],
    },
    Field {
        name: "bgtransparent",
        shift: 30,
        width: 1,
        label: "",
        suffix: "",
        texts: &["background colour is opaque", "background colour is transparent"],
        names: &[(0, "opaque"), (1, "transparent")],
        reserved: &[],
    },
];

/// The report's warnings, in their order.
pub const WARNINGS: [Warning; 1] = [
    Warning {
        field: 1,
        value: 4,
        other: 8,
        other_value: 12,
        before: 8,
        text: "Error! Block (BLK) atype and non-source binary op chosen. Replace (S) bop will be used.",
    },
];
