// SPDX-License-Identifier: MIT
// The word for GTKWave: a translate filter file for each field, which GTKWave
// reads as "VALUE TEXT" lines with VALUE as it shows it (hexadecimal, in as
// many digits as the field's width needs), and a save file that shows the
// word, each field with its filter attached, and the warning, as the dump
// that --vcd writes names them. GTKWave opens a filter by the path the save
// file gives, from the folder it was started in, so that path is the full
// one of the folder the filters are installed in, which the install writes
// (cmake/install_prefixed.cmake). GTKWave translates a
// vector's values only, so a one-bit field is shown as a vector of its bit.
#include <string>

#include "contracts.hpp"
#include "derive.hpp"

namespace derive {

namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

// A value as GTKWave's hexadecimal format shows it in a field that wide.
std::string shown(std::uint32_t value, unsigned width)
{
    std::string out((width + 3) / 4, '0');
    for (std::size_t k = out.size(); k-- > 0; value >>= 4U) {
        out[k] = hex_digits[value & 0xFU];
    }
    return out;
}

// How GTKWave names a signal of the dump: its scope, its name, and its bits
// where it has more than one.
std::string signal(std::string_view name, unsigned width)
{
    std::string out = std::string(ctlword::contract::dump_scope) + "." + std::string(name);
    return width == 1 ? out : out + "[" + number(width - 1) + ":0]";
}

}  // namespace

std::string gtkwave_filter(const std::string& name, std::string& error)
{
    const bit_field* f = layout::find(name);
    if (f == nullptr) {
        error = "no field " + name;
        return "";
    }
    std::string out = "# " + name + ", " + range(*f) + ": " + std::string(f->about) + "\n";
    for (std::uint32_t v = 0; v <= f->max(); ++v) {
        out += shown(v, f->width) + " " + std::string(f->texts.of(v)) + "\n";
    }
    return out;
}

std::string gtkwave_save(const std::string& filters)
{
    // Flags: 0x22 is right-justified hexadecimal, 0x2000 a translate filter
    // file attached (on the line that follows, ^1 and its path), 0x28 binary.
    namespace c = ctlword::contract;
    std::string out = "[*] ctlword: the word, each field with its values named, and the warning\n"
                      "@22\n" +
                      signal(c::word_signal, c::word_width) + "\n";
    for (const bit_field& f : layout::all) {
        const std::string name = signal(f.name, f.width);
        out += "@2022\n^1 " + filters + "/" + std::string(f.name) + ".txt\n";
        if (f.width == 1) {
            out += "#{" + name + "} ";
        }
        out += name + "\n";
    }
    return out + "@28\n" + signal(c::warning_signal, 1) + "\n";
}

}  // namespace derive
