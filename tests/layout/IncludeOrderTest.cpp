// SPDX-License-Identifier: MIT
// The game's folders stand in one order, which the README states and this test reads: a folder
// includes only the folders below it, and no two classes include each other. The engine never
// includes the game; where its own classes include each other, the README says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Source files by their path from the tree's root ("game/play/GameScene.cpp").
using Tree = std::map<std::string, std::string>;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Tree readTree(const fs::path& root, const std::vector<std::string>& areas) {
    Tree tree;
    for (const std::string& area : areas)
        for (const auto& entry : fs::recursive_directory_iterator(root / area)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
                tree[fs::relative(entry.path(), root).generic_string()] = readText(entry.path());
        }
    return tree;
}

struct Include {
    std::string from, to;  // paths from the root
    int line = 0;
};

std::vector<Include> projectIncludes(const Tree& tree) {
    static const std::regex include(R"re(^\s*#\s*include\s*"((engine|game)/[^"]+)")re");
    std::vector<Include> out;
    for (const auto& [path, text] : tree) {
        std::istringstream lines(text);
        std::string line;
        for (int n = 1; std::getline(lines, line); ++n) {
            std::smatch m;
            if (std::regex_search(line, m, include))
                out.push_back({path, m[1].str(), n});
        }
    }
    return out;
}

// "game/play/GameScene.cpp" → "play".
std::string gameFolder(const std::string& path) {
    const std::size_t a = path.find('/') + 1, b = path.find('/', a);
    return path.substr(a, b - a);
}

// A class is its header and source together.
std::string unitOf(const std::string& path) {
    return path.substr(0, path.rfind('.'));
}

// The folders' ranks from a line such as "savedata < odds < platform, audio < screen".
using Order = std::map<std::string, int>;

Order parseOrder(const std::string& line) {
    Order order;
    std::istringstream ranks(line);
    std::string rank;
    for (int r = 0; std::getline(ranks, rank, '<'); ++r) {
        std::istringstream names(rank);
        std::string name;
        while (std::getline(names, name, ',')) {
            name.erase(0, name.find_first_not_of(" `"));
            name.erase(name.find_last_not_of(" `") + 1);
            if (!name.empty())
                order[name] = r;
        }
    }
    return order;
}

// The README's order line: the first line made only of folder names, commas and '<'.
std::string orderLine(const std::string& readme) {
    static const std::regex line(R"re(^\s*`?[a-z]+(\s*[,<]\s*[a-z]+)+`?\s*$)re");
    std::istringstream lines(readme);
    std::string l;
    while (std::getline(lines, l))
        if (l.find('<') != std::string::npos && std::regex_match(l, line))
            return l;
    return "";
}

// Every include of a game file that reaches a folder not below its own, as "file:line: text".
std::vector<std::string> upwardIncludes(const std::vector<Include>& includes, const Order& order) {
    std::vector<std::string> out;
    for (const Include& inc : includes) {
        if (inc.from.rfind("game/", 0) != 0 || inc.to.rfind("game/", 0) != 0)
            continue;
        const std::string from = gameFolder(inc.from), to = gameFolder(inc.to);
        if (from == to)
            continue;
        const auto f = order.find(from), t = order.find(to);
        if (f == order.end() || t == order.end() || t->second >= f->second)
            out.push_back(inc.from + ":" + std::to_string(inc.line) + ": " + from + " includes " +
                          inc.to);
    }
    return out;
}

// Groups of classes that include each other, round a circle of any length (largest first).
std::vector<std::vector<std::string>> circles(const std::vector<Include>& includes,
                                              const std::string& area) {
    std::map<std::string, std::set<std::string>> edges;
    for (const Include& inc : includes)
        if (inc.from.rfind(area, 0) == 0 && inc.to.rfind(area, 0) == 0 &&
            unitOf(inc.from) != unitOf(inc.to))
            edges[unitOf(inc.from)].insert(unitOf(inc.to));
    // Tarjan's strongly connected components.
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    std::vector<std::vector<std::string>> out;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& v) {
        index[v] = low[v] = next++;
        stack.push_back(v);
        onStack.insert(v);
        for (const std::string& w : edges[v]) {
            if (!index.count(w)) {
                visit(w);
                low[v] = std::min(low[v], low[w]);
            } else if (onStack.count(w)) {
                low[v] = std::min(low[v], index[w]);
            }
        }
        if (low[v] != index[v])
            return;
        std::vector<std::string> group;
        std::string w;
        do {
            w = stack.back();
            stack.pop_back();
            onStack.erase(w);
            group.push_back(w);
        } while (w != v);
        if (group.size() > 1) {
            std::sort(group.begin(), group.end());
            out.push_back(group);
        }
    };
    std::vector<std::string> units;
    for (const auto& [unit, _] : edges) units.push_back(unit);
    for (const std::string& unit : units)
        if (!index.count(unit))
            visit(unit);
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

const fs::path kRoot = MK_SOURCE_DIR;

}  // namespace

TEST(IncludeOrder, GameFoldersIncludeOnlyTheFoldersBelowThemAndNoClassesIncludeEachOther) {
    const std::string line = orderLine(readText(kRoot / "README.md"));
    ASSERT_FALSE(line.empty()) << "the README states the order of the game's folders";
    const Order order = parseOrder(line);
    for (const auto& entry : fs::directory_iterator(kRoot / "game")) {
        if (entry.is_directory()) {
            EXPECT_TRUE(order.count(entry.path().filename().string()))
                << entry.path().filename() << " is missing from the README's order: " << line;
        }
    }

    const std::vector<Include> includes = projectIncludes(readTree(kRoot, {"game", "engine"}));
    EXPECT_EQ(joined(upwardIncludes(includes, order)), "");
    for (const auto& group : circles(includes, "game/"))
        ADD_FAILURE() << "these include each other:\n" << joined(group);
}

TEST(IncludeOrder, TheEngineKnowsNoGameAndTheReadmeExplainsEachOfItsCircles) {
    const std::vector<Include> includes = projectIncludes(readTree(kRoot, {"engine"}));
    for (const Include& inc : includes)
        EXPECT_NE(inc.to.rfind("game/", 0), 0u) << inc.from << ":" << inc.line << " " << inc.to;
    const std::string readme = readText(kRoot / "README.md");
    for (const auto& group : circles(includes, "engine/"))
        for (const std::string& unit : group) {
            const std::string name = unit.substr(unit.rfind('/') + 1);
            EXPECT_NE(readme.find("`" + name + "`"), std::string::npos)
                << name << " is in a circle of the engine's classes that the README does not "
                << "explain:\n"
                << joined(group);
        }
}

// The checks themselves, on a planted tree: an include up the order, one across two folders of
// the same rank and a circle of three classes are each found; includes down and within a
// folder are not.
TEST(IncludeOrder, PlantedUpwardIncludesAndCirclesAreFound) {
    const Order order = parseOrder("  savedata < platform, audio < views < app");
    EXPECT_EQ(order.at("audio"), 1);
    EXPECT_EQ(order.at("app"), 3);
    EXPECT_EQ(orderLine("# Title\nsome < words that are prose\n\n    savedata < views\n"),
              "    savedata < views");

    const Tree tree = {
        {"game/savedata/Store.cpp",
         "#include \"game/savedata/Store.h\"\n"
         "#include \"game/views/Panel.h\"\n"},
        {"game/views/Panel.cpp", "// a panel\n#include \"game/savedata/Keys.h\"\n"},
        {"game/audio/Sound.cpp", "#include \"game/platform/Pad.h\"\n"},
        {"game/app/main.cpp", "#include \"game/views/Panel.h\"\n#include \"engine/core/X.h\"\n"},
        {"game/views/A.h", "#include \"game/views/B.h\"\n"},
        {"game/views/B.cpp", "#include \"game/views/C.h\"\n"},
        {"game/views/C.cpp", "#include \"game/views/A.h\"\n"},
    };
    const std::vector<Include> includes = projectIncludes(tree);
    EXPECT_EQ(joined(upwardIncludes(includes, order)),
              "game/audio/Sound.cpp:1: audio includes game/platform/Pad.h\n"
              "game/savedata/Store.cpp:2: savedata includes game/views/Panel.h\n");
    const auto found = circles(includes, "game/");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(joined(found[0]), "game/views/A\ngame/views/B\ngame/views/C\n");
}
