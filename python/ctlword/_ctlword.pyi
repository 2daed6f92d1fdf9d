# SPDX-License-Identifier: MIT
# The types of ctlword's extension module, made by ctlword-derive from the
# decoder's table of fields (the target ctlword_regen writes it): do not
# edit it by hand.
from array import array
from typing import Any, Final, Union

from _typeshed import ReadableBuffer

# A field's value, or the text of one of its values.
_Value = Union[int, str]

class Field:
    @property
    def name(self) -> str: ...
    @property
    def low(self) -> int: ...
    @property
    def width(self) -> int: ...
    @property
    def mask(self) -> int: ...
    @property
    def max(self) -> int: ...
    @property
    def about(self) -> str: ...
    @property
    def two_way(self) -> bool: ...
    @property
    def texts(self) -> tuple[str, ...]: ...
    @property
    def reserved(self) -> tuple[int, ...]: ...

class Word:
    def __init__(self, word: int) -> None: ...
    @property
    def word(self) -> int: ...
    @property
    def opcode(self) -> int:
        """the drawing operation."""
    @property
    def atype(self) -> int:
        """the access mode: replace, read-modify-write, block write, or a depth or Gouraud mode."""
    @property
    def xyblit(self) -> int:
        """linear or xy block transfer."""
    @property
    def zmode(self) -> int:
        """the depth compare."""
    @property
    def solid(self) -> int:
        """a solid line or constant trapezoid, or else a hint that src0 to src3 may need loading."""
    @property
    def arclear(self) -> int:
        """whether registers ar0 to ar6 are set to 0."""
    @property
    def sgnclear(self) -> int:
        """whether sgn is set to 0."""
    @property
    def shiftclear(self) -> int:
        """whether shift is set to 0."""
    @property
    def bop(self) -> int:
        """the boolean operation of destination D and source S, always the word's own."""
    @property
    def opacity(self) -> int:
        """an opaque object, or a partially opaque one for any value but 0."""
    @property
    def bitmod(self) -> int:
        """the format of the source data."""
    @property
    def pattern(self) -> int:
        """whether patterning is enabled."""
    @property
    def bgtransparent(self) -> int:
        """whether the background colour is transparent."""
    def text(self, name: str) -> str: ...
    def report(self) -> str: ...
    @property
    def warns(self) -> bool: ...
    @property
    def reserved(self) -> tuple[str, ...]: ...
    @property
    def reserved_bits(self) -> tuple[int, ...]: ...
    def to_dict(self) -> dict[str, Any]: ...
    def replace(self, *, opcode: _Value = ..., atype: _Value = ..., xyblit: _Value = ..., zmode: _Value = ..., solid: _Value = ..., arclear: _Value = ..., sgnclear: _Value = ..., shiftclear: _Value = ..., bop: _Value = ..., opacity: _Value = ..., bitmod: _Value = ..., pattern: _Value = ..., bgtransparent: _Value = ...) -> Word: ...
    def diff(self, other: Word) -> tuple[str, ...]: ...
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

FIELDS: Final[tuple[Field, ...]]
RESERVED_MASK: Final[int]

def decode(word: int) -> Word: ...
def encode(*, opcode: _Value = ..., atype: _Value = ..., xyblit: _Value = ..., zmode: _Value = ..., solid: _Value = ..., arclear: _Value = ..., sgnclear: _Value = ..., shiftclear: _Value = ..., bop: _Value = ..., opacity: _Value = ..., bitmod: _Value = ..., pattern: _Value = ..., bgtransparent: _Value = ...) -> int: ...
def report(word: int) -> str: ...
def read_hexval(text: Union[str, bytes]) -> int: ...
def fields_of(words: ReadableBuffer) -> dict[str, array[int]]: ...
def _split_loop(words: ReadableBuffer) -> int: ...
