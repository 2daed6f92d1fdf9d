// SPDX-License-Identifier: MIT
// The SystemVerilog package's split, as Verilator builds it, against the
// library's: every field's value, the warning and the reserved mark, on
// COUNT words (1,000,000 by default: random ones after 0 and 0xffffffff),
// or on every word when COUNT is all. The first difference is printed, with
// its word, and the status is 1.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <ctlword/control_word.hpp>

#include "Vsplit.h"

int main(int argc, char** argv)
{
    const bool every = argc > 1 && std::strcmp(argv[1], "all") == 0;
    const std::uint64_t count =
        every ? std::uint64_t{1} << 32 : (argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000);
    Vsplit top;
    std::uint32_t state = 0x9E3779B9U;
    for (std::uint64_t k = 0; k < count; ++k) {
        std::uint32_t word = static_cast<std::uint32_t>(k);
        if (!every) {
            // xorshift32: words spread over every field's values.
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            word = k == 0 ? 0 : k == 1 ? 0xFFFFFFFFU : state;
        }
        top.word = word;
        top.eval();
        const ctlword::control_word split = ctlword::split_control_word(word);
        bool reserved = (word & ctlword::layout::reserved) != 0;
        for (std::size_t f = 0; f < ctlword::layout::all.size(); ++f) {
            const ctlword::bit_field& field = ctlword::layout::all[f];
            const std::uint32_t value = field.of(split);
            reserved = reserved || field.is_reserved(value);
            if (top.values[f] != value) {
                std::printf("%08x: %.*s is %u in the package, %u in the library\n", word,
                            static_cast<int>(field.name.size()), field.name.data(),
                            static_cast<unsigned>(top.values[f]), value);
                return 1;
            }
        }
        if (static_cast<bool>(top.warned) != ctlword::warns(split) ||
            static_cast<bool>(top.marked) != reserved) {
            std::printf("%08x: warns %d reserved %d in the package, %d %d in the library\n", word,
                        static_cast<int>(top.warned), static_cast<int>(top.marked),
                        static_cast<int>(ctlword::warns(split)), static_cast<int>(reserved));
            return 1;
        }
    }
    std::printf("%llu words alike\n", static_cast<unsigned long long>(count));
    return 0;
}
