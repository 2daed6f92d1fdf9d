# SPDX-License-Identifier: MIT
"""The drawing-control word of the graphics accelerator's drawing engine.

Everything here is the ctlword tool's own C++ (its reader, its split and its
report) and the decoder's table of fields, through an extension module: a
report is the tool's, byte for byte, and every text is the table's.

    >>> import ctlword
    >>> w = ctlword.decode(ctlword.read_hexval("c0040"))
    >>> w.text("bop")
    'S'
    >>> ctlword.encode(atype="blk - block write mode", bop="S") == w.word
    True

python3 -m ctlword turns a log of words into a table, or into JSON.
"""

from __future__ import annotations

import os
import sys

# What only a type checker reads is imported for it alone (mypy takes any
# TYPE_CHECKING for true), so that python3 -m ctlword starts without typing,
# inspect, mmap and array.
TYPE_CHECKING = False
if TYPE_CHECKING:
    import mmap
    from array import array
    from typing import Any, Literal, Optional, Protocol, SupportsIndex, Union, overload

try:
    from . import _ctlword
except ImportError as error:
    # A module built for another Python is no module at all to this one:
    # say which it was built for.
    import glob

    _built = [os.path.basename(p).split(".")[1]
              for p in glob.glob(os.path.join(os.path.dirname(__file__), "_ctlword.*.so"))]
    if _built:
        raise ImportError(
            f"ctlword's extension module was built for {', '.join(_built)}, and this is Python "
            f"{sys.version_info.major}.{sys.version_info.minor}: build ctlword for it "
            "(cmake -DCTLWORD_PYTHON=ON -DPython3_EXECUTABLE=this python)") from error
    raise

from ._ctlword import FIELDS, RESERVED_MASK, Field, Where, Word, __version__

if TYPE_CHECKING:
    from . import _values
    from ._values import *  # noqa: F401,F403  (an enum of each field's named values)

__all__ = [
    "FIELDS",
    "RESERVED_MASK",
    "Field",
    "Where",
    "Word",
    "decode",
    "encode",
    "fields_of",
    "read_hexval",
    "read_words",
    "report",
    "where",
]

if TYPE_CHECKING:
    __all__ += _values.__all__
else:
    # import * asks __getattr__ for __all__, which adds the enums' names.
    _OWN = __all__
    del __all__

    def __getattr__(name: str) -> Any:
        """The enum of each field's named values (ctlword.Atype), and the
        names import * takes with them, made when first asked for: a run of
        python3 -m ctlword needs none, and starts without enum."""
        import importlib

        _values = importlib.import_module("._values", __name__)
        if name == "__all__":
            return _OWN + _values.__all__
        if name in _values.__all__:
            return getattr(_values, name)
        raise AttributeError(f"module {__name__!r} has no attribute {name!r}")

    def __dir__() -> list[str]:
        return sorted({*globals(), *__getattr__("__all__")})

if TYPE_CHECKING:
    # A field's value, or the text of one of its values.
    _Value = Union[int, str, SupportsIndex]


def decode(word: SupportsIndex) -> Word:
    """Decodes a word, an int from 0 to 0xffffffff (or any integer with
    __index__, numpy's among them), into a Word."""
    return _ctlword.decode(word)


def report(word: SupportsIndex) -> str:
    """The tool's report of the word, byte for byte, lines ending in \\n."""
    return _ctlword.report(word)


def read_hexval(text: Union[str, bytes]) -> int:
    """Reads text as the tool reads its argument: strtoul's base-16 rules,
    held at 32 bits."""
    return _ctlword.read_hexval(text)


def where(condition: str) -> Where:
    """The condition, as python3 -m ctlword --where takes it, parsed (never
    evaluated as code): where(c)(word) says whether it holds for a Word or
    an int, where(c).mask(words) for each of a buffer of words (as fields_of
    takes them) and where(c).mask(fields_of(words)) for each row of
    fields_of's columns, a numpy bool array for numpy ones (df[mask] in
    pandas). The columns hold no reserved bit, so a condition that reads
    them (reserved) is a ValueError there, and takes the words. A name that
    is no field's or no value's is a ValueError that says what there is."""
    return Where(condition)


def read_words(path: Union[str, os.PathLike[str]], find: Union[str, list[str], tuple[str, ...], None] = None,
               raw: Optional[Literal["le", "be"]] = None) -> dict[str, Any]:
    """The words of a log as the trace table reads them, as numpy arrays,
    with no row made: "word" (uint32), "line" (uint64, from 1) and "offset"
    (uint64, the byte offset in the log of the text each word was read
    from: its line, or the text the find pattern's word group matched; of
    the bytes as read, a byte-order mark and each \\r counted, after gzip's
    decompression), or for a dump read with raw="le" or "be" "word" and
    "offset" (each word's); and, where a find pattern has a group named
    time, "time" (timedelta64[ns], from the group's seconds; NaT on a line
    where it took no part). path is a file, gzip or plain, or "-" for standard input;
    find is a pattern, or several, as --find takes them. What the trace
    table says of a log (lines that are no word, texts wider than 32 bits)
    is a warning, in its words; what it refuses is a ValueError."""
    from ._trace.words import read_words as read

    return read(path, find, raw)


def _own_values(fields: dict[str, _Value]) -> dict[str, _Value]:
    """The fields, each refused where it is another field's enum member:
    a member of Atype is an int, but it is no value of bop."""
    from ._values import BY_FIELD

    for name, value in fields.items():
        own = BY_FIELD.get(name)
        kind = type(value)
        if own is not None and kind is not own and kind in BY_FIELD.values():
            other = next(n for n, k in BY_FIELD.items() if k is kind)
            raise TypeError(f"{name} takes a value of {name} ({own.__name__}, a number, a name or a text), "
                            f"not {kind.__name__}.{value.name}, a value of {other}")  # type: ignore[union-attr]
    return fields


if TYPE_CHECKING:
    # To a type checker, the stub's encode: each field a keyword of its own,
    # so that a misspelt one is caught as it is in replace.
    from ._ctlword import encode as encode
else:
    def encode(**fields: _Value) -> int:
        """The word with each field given by keyword, by value, by its short
        name in either case (as the C header's names and the report spell
        it), by its text or by the field's enum member (a member of Atype),
        and every other bit 0."""
        return _ctlword.encode(**_own_values(fields))


_word_replace = Word.replace


def _replace(self: Word, **fields: _Value) -> Word:
    """A word with the fields given (by value, by short name in either case,
    by text or by the field's enum member) in place of these; every other
    bit, the reserved ones included, stays."""
    return _word_replace(self, **_own_values(fields))


_replace.__name__ = _replace.__qualname__ = "replace"


if TYPE_CHECKING:
    class _NumpyArray(Protocol):
        """A numpy array, as far as fields_of needs to know (numpy stays
        unimported)."""

        @property
        def dtype(self) -> Any: ...
        def __array__(self) -> Any: ...

    @overload
    def fields_of(words: Union[array[int], memoryview], *, out: None = None) -> dict[str, array[int]]: ...
    @overload
    def fields_of(words: _NumpyArray, *, out: None = None) -> dict[str, Any]: ...
    @overload
    def fields_of(words: Union[bytes, bytearray, memoryview, mmap.mmap], *,
                  byteorder: Literal["little", "big"], out: None = None) -> dict[str, array[int]]: ...
    @overload
    def fields_of(words: Any, *, byteorder: Optional[Literal["little", "big"]] = None,
                  out: dict[str, Any]) -> dict[str, Any]: ...
    def fields_of(words: Any, *, byteorder: Optional[Literal["little", "big"]] = None,
                  out: Optional[dict[str, Any]] = None) -> dict[str, Any]: ...
else:
    # (The type checker reads the overloads above; the one at run time:)
    def fields_of(words: Any, *, byteorder: Optional[Literal["little", "big"]] = None,
                  out: Optional[dict[str, Any]] = None) -> dict[str, Any]:
        """Each field's values for a buffer of 32-bit unsigned words, one column
        per field in layout order: numpy arrays (uint8, uint16 or uint32 by the
        field's width) for a numpy array, which may be of either byte order
        (<u4, >u4) or of any integer dtype whose values are words (pandas'
        int64 columns), and arrays of the array module for anything else. A
        buffer of bytes (bytes, mmap) needs byteorder, "little" or "big". With
        out, a dict of columns the caller made and keeps (as numpy's own
        functions take out=), each of the size fields_of would make and as
        long as the words, those are filled and given back. The interpreter
        is released while it runs."""
        return _ctlword.fields_of(_as_words(words), byteorder=byteorder, out=out)


def _as_words(words: Any) -> Any:
    """A numpy array of another integer dtype as uint32, where every value
    is a word; anything that is no buffer refused by its type's name, never
    by printing it."""
    dtype: Any = getattr(words, "dtype", None)
    kind = getattr(dtype, "kind", None)
    if kind in ("i", "u") and not (kind == "u" and dtype.itemsize == 4):
        import numpy

        outside = (words < 0) | (words > 0xFFFFFFFF)
        if outside.any():
            at = numpy.unravel_index(int(numpy.argmax(outside)), outside.shape)
            where = ", ".join(str(int(k)) for k in at)
            raise ValueError(f"words[{where}] is {int(words[at])}, not a word (from 0 to 0xffffffff)")
        return words.astype(numpy.dtype("=u4"))
    if dtype is not None and kind not in ("i", "u"):
        raise TypeError(f"words must hold integers, not numpy's {dtype.name}")
    try:
        memoryview(words)
    except TypeError:
        raise TypeError("words must be a buffer of 32-bit unsigned integers (array('I'), a numpy integer "
                        f"array) or of bytes, not {type(words).__name__}") from None
    return words


def _blank() -> None:
    """Does nothing: the code _shape gives other parameters."""


def _shape(name: str, first: tuple[str, ...], default: Any, returns: str) -> Any:
    """A function that does nothing, named name, whose parameters are first,
    positional only, and each field as a keyword with that default:
    encode's and replace's __wrapped__, whose signature inspect.signature
    and help() show for theirs. It is _blank's code with the table's field
    names, made when the package is imported, without compiling anything
    and without inspect, which is not imported until something asks."""
    keywords = tuple(f.name for f in FIELDS)
    code = _blank.__code__.replace(co_name=name, co_argcount=len(first), co_posonlyargcount=len(first),
                                   co_kwonlyargcount=len(keywords), co_varnames=first + keywords,
                                   co_nlocals=len(first) + len(keywords))
    import types

    made = types.FunctionType(code, globals(), name)
    made.__qualname__ = name
    made.__doc__ = None
    made.__kwdefaults__ = dict.fromkeys(keywords, default)
    made.__annotations__ = {**dict.fromkeys(keywords, "int | str"), "return": returns}
    return made


# The keywords are the fields, as help() and inspect.signature show them.
encode.__wrapped__ = _shape("encode", (), 0, "int")  # type: ignore[attr-defined]
_replace.__wrapped__ = _shape("replace", ("self",), ..., "Word")  # type: ignore[attr-defined]
Word.replace = _replace  # type: ignore[assignment]


def _repr_html_(self: Word) -> str:
    """The word's diagram, its warnings and notes, as Jupyter shows it."""
    from ._notebook import html

    return html(self)


def _repr_pretty_(self: Word, p: Any, cycle: bool) -> None:
    """The word a line a field, as IPython shows it."""
    from ._notebook import pretty

    pretty(self, p, cycle)


Word._repr_html_ = _repr_html_  # type: ignore[attr-defined]
Word._repr_pretty_ = _repr_pretty_  # type: ignore[attr-defined]
