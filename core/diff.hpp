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

    // A part being split, and one of its two searches: from its front, x
    // counted from a0, or from its back, x counted back from a1. The
    // diagonals that ran off the edit graph, at either end, are searched
    // no more.
    struct part {
        std::size_t a0, a1, b0, b1;
        index n, m, offset, length, delta;
    };
    struct search {
        std::vector<index>& v;
        bool back;
        index start = 0;
        index end = 0;

        index& at(index k) { return v[static_cast<std::size_t>(k)]; }
    };

    // How far diagonal k reaches at distance d, sliding down the words
    // both have; -1 where it ran off the graph.
    index reach(const part& p, search& s, index d, index k) const
    {
        const index here = p.offset + k;
        index x = (k == -d || (k != d && s.at(here - 1) < s.at(here + 1))) ? s.at(here + 1)
                                                                           : s.at(here - 1) + 1;
        index y = x - k;
        const auto same = [&](index i, index j) {
            return s.back ? a[p.a1 - 1 - static_cast<std::size_t>(i)] ==
                                b[p.b1 - 1 - static_cast<std::size_t>(j)]
                          : a[p.a0 + static_cast<std::size_t>(i)] ==
                                b[p.b0 + static_cast<std::size_t>(j)];
        };
        while (x < p.n && y < p.m && same(x, y)) {
            ++x;
            ++y;
        }
        s.at(here) = x;
        if (x > p.n) {
            s.end += 2;  // off the right of the graph
            return -1;
        }
        if (y > p.m) {
            s.start += 2;  // off its bottom
            return -1;
        }
        return x;
    }

    // The part has no common first or last word: find where a shortest
    // path crosses its middle, and align either side of it. (The search
    // of diff-match-patch's bisect, Myers' own.)
    void split(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1)
    {
        const auto n = static_cast<index>(a1 - a0);
        const auto m = static_cast<index>(b1 - b0);
        const index most = (n + m + 1) / 2;
        const part p{a0, a1, b0, b1, n, m, most, 2 * most, n - m};
        std::fill(forward.begin(), forward.begin() + p.length + 2, -1);
        std::fill(backward.begin(), backward.begin() + p.length + 2, -1);
        search front{forward, false};
        search back{backward, true};
        front.at(p.offset + 1) = 0;
        back.at(p.offset + 1) = 0;
        // With an odd delta the front search meets the back one, else the
        // back search meets the front one.
        const bool odd = (p.delta % 2) != 0;
        const auto seen = [&](search& s, index k) {
            return k >= 0 && k < p.length && s.at(k) != -1;
        };
        for (index d = 0; d < most; ++d) {
            for (index k = -d + front.start; k <= d - front.end; k += 2) {
                const index x = reach(p, front, d, k);
                const index other = p.offset + p.delta - k;
                if (x >= 0 && odd && seen(back, other) && x >= n - back.at(other)) {
                    halves(a0, a1, b0, b1, static_cast<std::size_t>(x),
                           static_cast<std::size_t>(x - k));
                    return;
                }
            }
            for (index k = -d + back.start; k <= d - back.end; k += 2) {
                const index x = reach(p, back, d, k);
                const index other = p.offset + p.delta - k;
                if (x >= 0 && !odd && seen(front, other) && front.at(other) >= n - x) {
                    const index fx = front.at(other);
                    halves(a0, a1, b0, b1, static_cast<std::size_t>(fx),
                           static_cast<std::size_t>(fx - (other - p.offset)));
                    return;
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
