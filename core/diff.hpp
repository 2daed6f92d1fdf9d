// SPDX-License-Identifier: MIT
// The words two logs have in common, as diff aligns two files' lines: a
// longest common subsequence, found by Myers' O(ND) difference algorithm
// ("An O(ND) Difference Algorithm and Its Variations", 1986) in its linear
// space form. Each part is split at the middle of a shortest edit path (its
// "middle snake", searched for from both ends at once), and the two halves
// are aligned in turn; the words both ends of a part share are taken
// first, as diff does. What is not common is deleted from the first log or
// inserted from the second, and no script is shorter.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ctlword::diff {

// A run of words the two have in common: a[a_at + k] == b[b_at + k] for k
// below length.
struct run {
    std::size_t a_at;
    std::size_t b_at;
    std::size_t length;
};

namespace detail {

using index = std::ptrdiff_t;

struct aligner {
    const std::uint32_t* a;
    const std::uint32_t* b;
    std::vector<run>& runs;
    // The furthest x on each diagonal, from the front and from the back,
    // made once for the whole and shared by every part in turn (a part
    // uses 2 * ceil((n + m) / 2) + 2 entries of each at most, and is done
    // with them before it aligns its halves).
    std::vector<index> forward;
    std::vector<index> backward;

    void keep(std::size_t a_at, std::size_t b_at, std::size_t length)
    {
        if (length == 0) {
            return;
        }
        if (!runs.empty() && runs.back().a_at + runs.back().length == a_at &&
            runs.back().b_at + runs.back().length == b_at) {
            runs.back().length += length;
            return;
        }
        runs.push_back({a_at, b_at, length});
    }

    // a[a0, a1) against b[b0, b1).
    void align(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1)
    {
        std::size_t head = 0;
        while (a0 + head < a1 && b0 + head < b1 && a[a0 + head] == b[b0 + head]) {
            ++head;
        }
        std::size_t tail = 0;
        while (a1 - tail > a0 + head && b1 - tail > b0 + head &&
               a[a1 - tail - 1] == b[b1 - tail - 1]) {
            ++tail;
        }
        keep(a0, b0, head);
        a0 += head;
        b0 += head;
        a1 -= tail;
        b1 -= tail;
        if (a0 < a1 && b0 < b1) {
            split(a0, a1, b0, b1);
        }
        keep(a1, b1, tail);
    }

    // The part has no common first or last word: find where a shortest
    // path crosses its middle, and align either side of it. (The search
    // of diff-match-patch's bisect, Myers' own.)
    void split(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1)
    {
        const auto n = static_cast<index>(a1 - a0);
        const auto m = static_cast<index>(b1 - b0);
        const index most = (n + m + 1) / 2;
        const index offset = most;
        const index length = 2 * most;
        const auto v1 = [this](index k) -> index& { return forward[static_cast<std::size_t>(k)]; };
        const auto v2 = [this](index k) -> index& { return backward[static_cast<std::size_t>(k)]; };
        std::fill(forward.begin(), forward.begin() + length + 2, -1);
        std::fill(backward.begin(), backward.begin() + length + 2, -1);
        v1(offset + 1) = 0;
        v2(offset + 1) = 0;
        const index delta = n - m;
        // With an odd delta the front search meets the back one, else the
        // back search meets the front one.
        const bool front = (delta % 2) != 0;
        const auto a_at = [&](index x) { return a[a0 + static_cast<std::size_t>(x)]; };
        const auto b_at = [&](index y) { return b[b0 + static_cast<std::size_t>(y)]; };
        // The diagonals that ran off the edit graph, at either end, are
        // searched no more.
        index k1_start = 0;
        index k1_end = 0;
        index k2_start = 0;
        index k2_end = 0;
        for (index d = 0; d < most; ++d) {
            for (index k1 = -d + k1_start; k1 <= d - k1_end; k1 += 2) {
                const index k1_offset = offset + k1;
                index x1 = (k1 == -d || (k1 != d && v1(k1_offset - 1) < v1(k1_offset + 1)))
                               ? v1(k1_offset + 1)
                               : v1(k1_offset - 1) + 1;
                index y1 = x1 - k1;
                while (x1 < n && y1 < m && a_at(x1) == b_at(y1)) {
                    ++x1;
                    ++y1;
                }
                v1(k1_offset) = x1;
                if (x1 > n) {
                    k1_end += 2;  // off the right of the graph
                    continue;
                }
                if (y1 > m) {
                    k1_start += 2;  // off its bottom
                    continue;
                }
                const index k2_offset = offset + delta - k1;
                if (front && k2_offset >= 0 && k2_offset < length && v2(k2_offset) != -1 &&
                    x1 >= n - v2(k2_offset)) {
                    halves(a0, a1, b0, b1, static_cast<std::size_t>(x1),
                           static_cast<std::size_t>(y1));
                    return;
                }
            }
            for (index k2 = -d + k2_start; k2 <= d - k2_end; k2 += 2) {
                const index k2_offset = offset + k2;
                index x2 = (k2 == -d || (k2 != d && v2(k2_offset - 1) < v2(k2_offset + 1)))
                               ? v2(k2_offset + 1)
                               : v2(k2_offset - 1) + 1;
                index y2 = x2 - k2;
                while (x2 < n && y2 < m && a_at(n - x2 - 1) == b_at(m - y2 - 1)) {
                    ++x2;
                    ++y2;
                }
                v2(k2_offset) = x2;
                if (x2 > n) {
                    k2_end += 2;
                    continue;
                }
                if (y2 > m) {
                    k2_start += 2;
                    continue;
                }
                const index k1_offset = offset + delta - k2;
                if (!front && k1_offset >= 0 && k1_offset < length && v1(k1_offset) != -1) {
                    const index x1 = v1(k1_offset);
                    const index y1 = offset + x1 - k1_offset;
                    if (x1 >= n - x2) {
                        halves(a0, a1, b0, b1, static_cast<std::size_t>(x1),
                               static_cast<std::size_t>(y1));
                        return;
                    }
                }
            }
        }
        // Nothing in common: every word of a deleted, every one of b
        // inserted.
    }

    // Aligns the part before (x, y) and the part after it.
    void halves(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1, std::size_t x,
                std::size_t y)
    {
        align(a0, a0 + x, b0, b0 + y);
        align(a0 + x, a1, b0 + y, b1);
    }
};

}  // namespace detail

// The runs the two have in common, in order.
inline std::vector<run> common(const std::uint32_t* a, std::size_t n, const std::uint32_t* b,
                               std::size_t m)
{
    std::vector<run> runs;
    const std::size_t room = 2 * ((n + m + 1) / 2) + 2;
    detail::aligner aligner{a, b, runs, std::vector<detail::index>(room),
                            std::vector<detail::index>(room)};
    aligner.align(0, n, 0, m);
    return runs;
}

}  // namespace ctlword::diff
