// SPDX-License-Identifier: MIT
// Finding words in a chunk of a log, fast: a pattern's literal, and the
// lines between two words found. The row maker (rows.hpp) makes each word
// it finds so into a row.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace ctlword::find {

// Sixteen bytes of a text, compared at once (GCC's and Clang's vectors: the
// target's own instructions where it has them, plain code where not). They
// are copied into a local and never passed or returned, which a target
// without vector registers (i386) would do another way.
using bytes16 = unsigned char __attribute__((vector_size(16)));

// The line feeds in a text, counted sixteen bytes at a time: the lines
// between two words found are counted as fast as the words are found.
inline std::uint64_t feeds_in(std::string_view text) noexcept
{
    std::uint64_t n = 0;
    std::size_t at = 0;
    const bytes16 feed = bytes16{} + static_cast<unsigned char>('\n');
    const bytes16 one = bytes16{} + static_cast<unsigned char>(1);
    while (at + 16 <= text.size()) {
        // Each lane counts to 255 at the most before it is added up.
        bytes16 sum{};
        for (std::size_t k = 0; k < 255 && at + 16 <= text.size(); ++k, at += 16) {
            bytes16 block;
            std::memcpy(&block, text.data() + at, sizeof block);
            sum += (block == feed) & one;
        }
        for (std::size_t lane = 0; lane < 16; ++lane) {
            n += sum[lane];
        }
    }
    for (; at < text.size(); ++at) {
        n += text[at] == '\n' ? 1 : 0;
    }
    return n;
}

// Where a literal stands in a text, the leftmost at or after a place, as
// memmem finds it, but found by two of its bytes first: those two that are
// rarest in a sample of the text, compared sixteen places at a time, and
// the whole literal only where both are there. A log's literal is mostly
// made of bytes that are everywhere in it (0, x, the digits of an
// address), which is what slows memmem down; any two bytes of it rarely
// stand at once.
class literal_finder {
public:
    literal_finder(std::string_view literal, std::string_view sample) : literal_(literal)
    {
        std::array<std::size_t, 256> seen{};
        for (const char c : sample) {
            ++seen[static_cast<unsigned char>(c)];
        }
        const auto count = [&](std::size_t k) {
            return seen[static_cast<unsigned char>(literal[k])] + 1;
        };
        std::size_t rarest = SIZE_MAX;
        for (std::size_t a = 0; a < literal.size(); ++a) {
            for (std::size_t b = a + 1; b < literal.size(); ++b) {
                if (count(a) * count(b) < rarest) {
                    rarest = count(a) * count(b);
                    first_ = a;
                    second_ = b;
                }
            }
        }
    }

    [[nodiscard]] std::size_t find(std::string_view text, std::size_t from) const noexcept
    {
        const std::size_t size = literal_.size();
        if (size == 0 || text.size() < size) {
            return std::string_view::npos;
        }
        const std::size_t last = text.size() - size;  // the last place it may start
        const bytes16 one = bytes16{} + static_cast<unsigned char>(literal_[first_]);
        const bytes16 other = bytes16{} + static_cast<unsigned char>(literal_[second_]);
        std::size_t at = from;
        // Sixteen places at a time while the last of them may start it.
        for (; at + 15 <= last; at += 16) {
            bytes16 at_first;
            bytes16 at_second;
            std::memcpy(&at_first, text.data() + at + first_, sizeof at_first);
            std::memcpy(&at_second, text.data() + at + second_, sizeof at_second);
            const auto both = (at_first == one) & (at_second == other);
            std::array<std::uint64_t, 2> halves{};
            std::memcpy(halves.data(), &both, sizeof halves);
            if ((halves[0] | halves[1]) == 0) {
                continue;
            }
            for (std::size_t k = 0; k < 16; ++k) {
                if (both[k] != 0 && std::memcmp(text.data() + at + k, literal_.data(), size) == 0) {
                    return at + k;
                }
            }
        }
        for (; at <= last; ++at) {
            if (std::memcmp(text.data() + at, literal_.data(), size) == 0) {
                return at;
            }
        }
        return std::string_view::npos;
    }

private:
    std::string_view literal_;
    std::size_t first_ = 0;
    std::size_t second_ = 0;
};

// A chunk's lines ending at \n alone, as a pattern is matched in them: each
// \r of a \r\n dropped (into room, where the chunk holds one), and folds
// told where each dropped \r's \n came to be.
inline std::string_view folded(std::string_view text, std::string& room,
                               std::vector<std::size_t>& folds)
{
    folds.clear();
    if (text.find("\r\n") == std::string_view::npos) {
        return text;
    }
    room.clear();
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] != '\r' || k + 1 >= text.size() || text[k + 1] != '\n') {
            room += text[k];
        } else {
            folds.push_back(room.size());
        }
    }
    return room;
}

// A place in a folded chunk as the place in the chunk itself: one more for
// each \r dropped before it.
inline std::size_t unfolded(const std::vector<std::size_t>& folds, std::size_t place)
{
    return place + static_cast<std::size_t>(std::upper_bound(folds.begin(), folds.end(), place) -
                                            folds.begin());
}

}  // namespace ctlword::find
