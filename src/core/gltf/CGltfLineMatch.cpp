#include "CGltfLineMatch.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <set>

namespace {

using Adjacency = std::vector<std::vector<int>>;
using Edges = std::set<std::pair<int, int>>;

// Distinct edges without direction; false when one joins a vertex to itself
// or leaves the vertices.
bool Normalised(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& pairs, std::size_t count, Edges& out)
{
    for (const auto& p : pairs) {
        if (p.first == p.second || p.first >= count || p.second >= count)
            return false;
        out.insert({static_cast<int>(std::min(p.first, p.second)), static_cast<int>(std::max(p.first, p.second))});
    }
    return true;
}

Adjacency Neighbours(const Edges& edges, std::size_t count)
{
    Adjacency adj(count);
    for (const auto& e : edges) {
        adj[static_cast<std::size_t>(e.first)].push_back(e.second);
        adj[static_cast<std::size_t>(e.second)].push_back(e.first);
    }
    for (auto& list : adj)
        std::sort(list.begin(), list.end());
    return adj;
}

// The connected part of each vertex (a number per part) and each part's
// size.
std::vector<int> Parts(const Adjacency& adj, std::vector<std::size_t>& sizes)
{
    std::vector<int> part(adj.size(), -1);
    for (std::size_t start = 0; start < adj.size(); ++start) {
        if (part[start] >= 0)
            continue;
        const int id = static_cast<int>(sizes.size());
        sizes.push_back(0);
        std::vector<int> stack{static_cast<int>(start)};
        part[start] = id;
        while (!stack.empty()) {
            const int v = stack.back();
            stack.pop_back();
            ++sizes.back();
            for (int w : adj[static_cast<std::size_t>(v)])
                if (part[static_cast<std::size_t>(w)] < 0) {
                    part[static_cast<std::size_t>(w)] = id;
                    stack.push_back(w);
                }
        }
    }
    return part;
}

bool Finite(const CGltfLineMatch::Point& p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// The correspondence as far as it is known: seen[j] is the exported vertex
// of vertex j that came back, home[k] the vertex that came back of exported
// vertex k; -1 where not known.
struct State {
    std::vector<int> seen, home;
};

class Matcher {
public:
    Matcher(const Adjacency& want, const Adjacency& got, const std::vector<CGltfLineMatch::Point>& vertices,
            const std::vector<float>& xyz)
        : m_Want(want), m_Got(got), m_Vertices(vertices), m_Xyz(xyz)
    {
        m_WantPart = Parts(want, m_WantSizes);
        m_GotPart = Parts(got, m_GotSizes);
    }

    std::vector<int> Run()
    {
        const std::size_t n = m_Want.size();
        State s{std::vector<int>(n, -1), std::vector<int>(n, -1)};
        // Points not moved: their exported position, found once.
        std::map<CGltfLineMatch::Point, int> exported;
        for (std::size_t k = 0; k < n; ++k)
            if (Finite(m_Vertices[k]))
                exported.emplace(m_Vertices[k], static_cast<int>(k));
        std::map<CGltfLineMatch::Point, int> cameBack;
        for (std::size_t j = 0; j < n; ++j)
            if (Finite(At(j)))
                ++cameBack[At(j)];
        std::deque<int> next;
        for (std::size_t j = 0; j < n; ++j) {
            const CGltfLineMatch::Point p = At(j);
            if (!Finite(p) || cameBack[p] != 1)
                continue;
            auto it = exported.find(p);
            if (it != exported.end())
                Assign(s, static_cast<int>(j), it->second, next);
        }
        if (!Spread(s, next))
            return {};
        // The order as exported, which some Blenders keep: what is left
        // open may follow it.
        if (std::find(s.seen.begin(), s.seen.end(), -1) != s.seen.end()) {
            State same = s;
            bool kept = true;
            for (std::size_t j = 0; j < n && kept; ++j)
                if (same.seen[j] < 0) {
                    kept = same.home[j] < 0;
                    same.seen[j] = same.home[j] = static_cast<int>(j);
                } else {
                    kept = same.seen[j] == static_cast<int>(j);
                }
            if (kept && Joined(same))
                return same.home;
        }
        // Parts of the line with every point moved: each laid where it
        // moves its points the least.
        for (std::size_t j = 0; j < n; ++j) {
            if (s.seen[j] >= 0)
                continue;
            std::vector<int> part;
            for (std::size_t i = 0; i < n; ++i)
                if (m_GotPart[i] == m_GotPart[j])
                    part.push_back(static_cast<int>(i));
            State best;
            double bestCost = std::numeric_limits<double>::infinity();
            Search(s, part, 0, best, bestCost);
            if (best.seen.empty())
                return {};
            s = std::move(best);
        }
        return Joined(s) ? s.home : std::vector<int>();
    }

private:
    CGltfLineMatch::Point At(std::size_t j) const { return {m_Xyz[j * 3], m_Xyz[j * 3 + 1], m_Xyz[j * 3 + 2]}; }

    static void Assign(State& s, int j, int k, std::deque<int>& next)
    {
        s.seen[static_cast<std::size_t>(j)] = k;
        s.home[static_cast<std::size_t>(k)] = j;
        next.push_back(j);
    }

    // The exported vertices vertex j may be: not taken, as many neighbours,
    // next to the exported vertex of each neighbour of j already found, and
    // in a part of the line of the same size.
    std::vector<int> Candidates(const State& s, int j) const
    {
        const std::vector<int>& around = m_Got[static_cast<std::size_t>(j)];
        int found = -1;
        for (int w : around)
            if (s.seen[static_cast<std::size_t>(w)] >= 0) {
                found = s.seen[static_cast<std::size_t>(w)];
                break;
            }
        std::vector<int> out;
        const auto consider = [&](int k) {
            const std::size_t uk = static_cast<std::size_t>(k);
            if (s.home[uk] >= 0 || m_Want[uk].size() != around.size() ||
                m_WantSizes[static_cast<std::size_t>(m_WantPart[uk])] !=
                    m_GotSizes[static_cast<std::size_t>(m_GotPart[static_cast<std::size_t>(j)])])
                return;
            for (int w : around) {
                const int kw = s.seen[static_cast<std::size_t>(w)];
                if (kw >= 0 && !std::binary_search(m_Want[uk].begin(), m_Want[uk].end(), kw))
                    return;
            }
            out.push_back(k);
        };
        if (found >= 0)
            for (int k : m_Want[static_cast<std::size_t>(found)])
                consider(k);
        else
            for (std::size_t k = 0; k < m_Want.size(); ++k)
                consider(static_cast<int>(k));
        return out;
    }

    // Finds the neighbours of the vertices in next that have one place
    // only, and theirs in turn; false when one has none.
    bool Spread(State& s, std::deque<int>& next) const
    {
        while (!next.empty()) {
            const int from = next.front();
            next.pop_front();
            for (int j : m_Got[static_cast<std::size_t>(from)]) {
                if (s.seen[static_cast<std::size_t>(j)] >= 0)
                    continue;
                const std::vector<int> c = Candidates(s, j);
                if (c.empty())
                    return false;
                if (c.size() == 1)
                    Assign(s, j, c[0], next);
            }
        }
        return true;
    }

    // Tries each place of an open vertex of part (one next to a found one
    // where there is such), keeping in best the complete placing of the
    // part that moves its points the least.
    void Search(const State& s, const std::vector<int>& part, int depth, State& best, double& bestCost)
    {
        // An open vertex next to a found one, else the one with the fewest
        // neighbours (the end of a line has two places only).
        int open = -1;
        bool nextToFound = false;
        for (int j : part) {
            const std::size_t uj = static_cast<std::size_t>(j);
            if (s.seen[uj] >= 0)
                continue;
            for (int w : m_Got[uj])
                nextToFound |= s.seen[static_cast<std::size_t>(w)] >= 0;
            if (open < 0 || nextToFound || m_Got[uj].size() < m_Got[static_cast<std::size_t>(open)].size())
                open = j;
            if (nextToFound)
                break;
        }
        if (open < 0) {
            const double cost = Cost(s, part);
            if (cost < bestCost) {
                bestCost = cost;
                best = s;
            }
            return;
        }
        // A few choices deep at most (a closed loop needs its start and
        // its direction); beyond, the part stays unplaced.
        if (depth >= 4)
            return;
        // The work is bounded (a vertex looked at counts one), so that a
        // large line of a hostile file ends soon: refused.
        m_Work -= static_cast<long long>(nextToFound ? part.size() : m_Want.size());
        std::vector<int> places = Candidates(s, open);
        // The start of a part: its nearest places first; a place farther
        // than the whole of the best placing moves its points cannot be
        // better.
        std::vector<double> far(m_Want.size(), 0.);
        if (!nextToFound) {
            for (int k : places)
                far[static_cast<std::size_t>(k)] = Distance(static_cast<std::size_t>(open), k);
            std::sort(places.begin(), places.end(), [&far](int a, int b) {
                return far[static_cast<std::size_t>(a)] < far[static_cast<std::size_t>(b)];
            });
        }
        for (int k : places) {
            if (far[static_cast<std::size_t>(k)] >= bestCost)
                break;
            m_Work -= static_cast<long long>(part.size());
            if (m_Work < 0)
                return;
            State t = s;
            std::deque<int> next;
            Assign(t, open, k, next);
            if (Spread(t, next))
                Search(t, part, depth + 1, best, bestCost);
        }
    }

    // The square of the way vertex j moved if it were exported vertex k.
    double Distance(std::size_t j, int k) const
    {
        const CGltfLineMatch::Point a = At(j);
        const CGltfLineMatch::Point& b = m_Vertices[static_cast<std::size_t>(k)];
        double sum = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            const double d = static_cast<double>(a[c]) - static_cast<double>(b[c]);
            sum += d * d;
        }
        return std::isfinite(sum) ? sum : std::numeric_limits<double>::max();
    }

    double Cost(const State& s, const std::vector<int>& part) const
    {
        double sum = 0;
        for (int j : part)
            sum += Distance(static_cast<std::size_t>(j), s.seen[static_cast<std::size_t>(j)]);
        return sum;
    }

    // Every edge that came back joins the exported vertices of a segment.
    bool Joined(const State& s) const
    {
        for (std::size_t j = 0; j < m_Got.size(); ++j) {
            const int k = s.seen[j];
            if (k < 0)
                return false;
            for (int w : m_Got[j]) {
                const int kw = s.seen[static_cast<std::size_t>(w)];
                const std::vector<int>& around = m_Want[static_cast<std::size_t>(k)];
                if (kw < 0 || !std::binary_search(around.begin(), around.end(), kw))
                    return false;
            }
        }
        return true;
    }

    static constexpr long long kMaxWork = 100'000'000;

    const Adjacency& m_Want;
    const Adjacency& m_Got;
    const std::vector<CGltfLineMatch::Point>& m_Vertices;
    const std::vector<float>& m_Xyz;
    std::vector<int> m_WantPart, m_GotPart;
    std::vector<std::size_t> m_WantSizes, m_GotSizes;
    long long m_Work = kMaxWork; // left
};

} // namespace

std::vector<int> CGltfLineMatch::Match(const std::vector<Point>& vertices, const std::vector<Segment>& segments,
                                       const std::vector<float>& xyz, const std::vector<std::uint32_t>& edges)
{
    const std::size_t n = vertices.size();
    if (xyz.size() != n * 3 || edges.size() % 2 != 0)
        return {};
    Edges want, got;
    std::vector<Segment> pairs;
    for (std::size_t i = 0; i + 1 < edges.size(); i += 2)
        pairs.emplace_back(edges[i], edges[i + 1]);
    if (!Normalised(segments, n, want) || !Normalised(pairs, n, got) || want.size() != got.size())
        return {};
    const Adjacency wantAdj = Neighbours(want, n), gotAdj = Neighbours(got, n);
    return Matcher(wantAdj, gotAdj, vertices, xyz).Run();
}
