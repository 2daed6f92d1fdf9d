// SPDX-License-Identifier: MIT
// A user's program on the decoder: it checks a few words at compile time,
// then names the fields of the word given on its command line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <ctlword/control_word.hpp>

// Names of the user's own that the header must not clash with.
struct bit_field {
    int unrelated;
};
struct two_way {
    const char* yes;
    const char* no;
};
struct control_word {
    std::uint32_t raw;
};
namespace layout {
constexpr int version = 2;
}

namespace cw = ctlword;

// A block write with the source-only operation, put together and taken apart.
constexpr std::uint32_t blk_source =
    cw::put<cw::layout::atype, cw::atype_blk>() | cw::put<cw::layout::bop, cw::bop_source>();
static_assert(blk_source == (cw::layout::atype.put(4) | cw::layout::bop.put(12)));
static_assert(cw::split_control_word(blk_source).atype == cw::atype_blk);
static_assert(cw::split_control_word(0xFFFFFFFF).bitmod == 15);
static_assert(cw::bop_names[cw::split_control_word(blk_source).bop] == "S");
static_assert(!cw::layout::zmode.try_put(8).has_value());

namespace {

void say(const char* label, std::string_view text)
{
    std::printf("%s%.*s\n", label, static_cast<int>(text.size()), text.data());
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: consumer hexval\n", stderr);
        return 1;
    }
    const auto word = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 16));
    const cw::control_word w = cw::split_control_word(word);
    const control_word own{w.word};
    std::printf("word %08lx\n", static_cast<unsigned long>(own.raw));
    say("opcode: ", cw::opcode_names[w.opcode]);
    // A run-time value checked before it is put: the word's own atype fits.
    if (!cw::layout::atype.try_put(w.atype).has_value()) {
        return 1;
    }
    say("atype: ", cw::atype_names[w.atype]);
    say("xyblit: ", cw::xyblit_texts.of(w.xyblit != 0));
    say("zmode: ", cw::zmode_names[w.zmode]);
    say("bop: ", cw::bop_names[w.bop]);
    say("opacity: ", cw::opacity_texts.of(w.opacity != 0));
    say("bitmod: ", cw::bitmod_names[w.bitmod]);
    say("pattern: ", cw::pattern_texts.of(w.pattern != 0));
    return layout::version == 2 ? 0 : 1;
}
