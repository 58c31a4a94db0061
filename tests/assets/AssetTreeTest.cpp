// SPDX-License-Identifier: MIT
// Checks the generated asset tree against the manifest, the audio list and the names that the
// game's sources spell out, so a typo in a picture name or a forgotten file fails here and not
// as a blank sprite on screen.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlMedia.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "game/app/SearchPaths.h"
#include "tests/support/ReadFile.h"

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = MK_ASSETS_DIR;
const fs::path kSource = MK_SOURCE_DIR;

struct Row {
    std::string kind, folder, name;
    int width = 0, height = 0;
};

std::vector<Row> readManifest() {
    std::vector<Row> rows;
    std::istringstream in(readFile(kSource / "assets" / "manifest.tsv"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> cols;
        std::stringstream ls(line);
        std::string col;
        while (std::getline(ls, col, '\t')) cols.push_back(col);
        if (cols.size() != 6) {
            ADD_FAILURE() << "manifest line without 6 columns: " << line;
            continue;
        }
        Row r{cols[0], cols[1], cols[2]};
        if (cols[3] != "-")
            r.width = std::stoi(cols[3]);
        if (cols[4] != "-")
            r.height = std::stoi(cols[4]);
        rows.push_back(r);
    }
    return rows;
}

// A bare name resolves as the game's file lookup does: the first search path that holds it.
bool resolves(const std::string& name) {
    for (const char* p : kAssetSearchPaths)
        if (fs::is_regular_file(kAssets / p / name))
            return true;
    return false;
}

std::set<std::string> framesOfBuiltSheets() {
    std::set<std::string> frames;
    const std::regex key("<key>([^<]+\\.png)</key>");
    for (const char* p : kAssetSearchPaths) {
        if (!fs::is_directory(kAssets / p))
            continue;
        for (const auto& e : fs::directory_iterator(kAssets / p)) {
            if (e.path().extension() != ".plist")
                continue;
            const std::string text = readFile(e.path());
            for (auto it = std::sregex_iterator(text.begin(), text.end(), key);
                 it != std::sregex_iterator(); ++it)
                frames.insert((*it)[1]);
        }
    }
    return frames;
}

// Width and height from a PNG's header, or {0, 0} when the file is not a PNG.
std::pair<int, int> pngSize(const fs::path& p) {
    const std::string b = readFile(p);
    if (b.size() < 24 || b.compare(1, 3, "PNG") != 0)
        return {0, 0};
    auto be32 = [&](size_t o) {
        return int((uint8_t(b[o]) << 24) | (uint8_t(b[o + 1]) << 16) | (uint8_t(b[o + 2]) << 8) |
                   uint8_t(b[o + 3]));
    };
    return {be32(16), be32(20)};
}

TEST(AssetTree, EveryManifestEntryIsBuiltWithItsSize) {
    const auto rows = readManifest();
    ASSERT_FALSE(rows.empty());
    const auto frames = framesOfBuiltSheets();
    for (const auto& r : rows) {
        if (r.kind == "sheetframe") {
            EXPECT_TRUE(frames.count(r.name)) << r.name << " is not a frame of " << r.folder;
            continue;
        }
        const fs::path file = kAssets / r.folder / r.name;
        ASSERT_TRUE(fs::is_regular_file(file)) << "missing " << file;
        EXPECT_GT(fs::file_size(file), 0u) << file;
        if ((r.kind == "picture" || r.kind == "frame") && r.width > 0) {
            EXPECT_EQ(pngSize(file), std::make_pair(r.width, r.height)) << file;
        }
        if (r.kind == "font") {
            const fs::path licence = kAssets / r.folder / (file.stem().string() + "-LICENSE.txt");
            EXPECT_TRUE(fs::is_regular_file(licence)) << "no licence beside " << file;
        }
    }
}

// A picture that floats over the scene (its corners are clear) shows no edge of its own: its
// glows and shadows die away inside it instead of ending in a line at the border. Plates and
// bars whose bodies run to the border on purpose are named; the full-screen animation frames
// cover the screen and so have no edge to show.
TEST(AssetTree, FloatingPicturesFadeOutBeforeTheirBorder) {
    const std::set<std::string> bodiesToTheBorder = {
        "Line_Border.png",         "icon_ads_Bg.png",         "Config_Parts_BGM_Bg.png",
        "Config_Parts_Bg.png",     "Bg_Boder_01.png",         "Bg_Boder_02.png",
        "Bg_Boder_03.png",         "Image_Modal_Bg.png",      "Bg_Password.png",
        "Image_Swipe_Trigger.png", "Image_Modal_Bg_Foot.png", "Config_Parts_Access_Bg.png"};
    mk::sdl::installMediaServices();
    int checked = 0;
    for (const auto& r : readManifest()) {
        if (r.kind != "picture" || bodiesToTheBorder.count(r.name))
            continue;
        mk::Image img;
        std::string why;
        ASSERT_TRUE(
            mk::mediaServices().decodeImage(readFile(kAssets / r.folder / r.name), img, why))
            << r.name;
        auto alpha = [&](int x, int y) { return int(img.pixel(x, y)[3]); };
        const int w = img.width, h = img.height;
        if (std::max({alpha(0, 0), alpha(w - 1, 0), alpha(0, h - 1), alpha(w - 1, h - 1)}) > 8)
            continue;  // an opaque picture: backgrounds, plates that fill their rectangle
        ++checked;
        int worst = 0;
        for (int x = 0; x < w; ++x) worst = std::max({worst, alpha(x, 0), alpha(x, h - 1)});
        for (int y = 0; y < h; ++y) worst = std::max({worst, alpha(0, y), alpha(w - 1, y)});
        EXPECT_LE(worst, 16) << r.name << " has ink of alpha " << worst << " on its border";
    }
    EXPECT_GT(checked, 40);
}

// The six lever settings stay told apart when locked: the two endless ones share their big
// sign and differ only by their captions, which the locked pictures must keep.
TEST(AssetTree, LockedLeverSettingsDifferFromEachOther) {
    mk::sdl::installMediaServices();
    std::vector<mk::Image> locked(6);
    for (int i = 0; i < 6; ++i) {
        const std::string name = "Config_Btn_Lever_0" + std::to_string(i + 1) + "_Dis.png";
        std::string why;
        ASSERT_TRUE(mk::mediaServices().decodeImage(
            readFile(kAssets / "img" / "Config_Parts" / name), locked[i], why))
            << name << ": " << why;
    }
    for (int a = 0; a < 6; ++a)
        for (int b = a + 1; b < 6; ++b) {
            ASSERT_EQ(locked[a].rgba.size(), locked[b].rgba.size());
            int differing = 0;
            for (std::size_t p = 0; p < locked[a].rgba.size(); p += 4) {
                int d = 0;
                for (int c = 0; c < 4; ++c)
                    d += std::abs(locked[a].rgba[p + c] - locked[b].rgba[p + c]);
                differing += d > 60;
            }
            EXPECT_GT(differing, 150) << "settings " << a + 1 << " and " << b + 1 << " look alike";
        }
}

TEST(AssetTree, AudioListMapsEveryLogicalNameToAFile) {
    const auto doc =
        nlohmann::json::parse(readFile(kAssets / "data" / "audio.json"), nullptr, false);
    ASSERT_FALSE(doc.is_discarded());
    ASSERT_TRUE(doc.is_object());
    ASSERT_TRUE(doc.contains("BGM") && doc["BGM"].is_object());
    ASSERT_TRUE(doc.contains("SE") && doc["SE"].is_object());

    const std::vector<std::string> bgm = {"title",     "mission01", "mission02",
                                          "mission03", "result01",  "result02"};
    const std::vector<std::string> se = {
        "Movrik_SE_000", "Movrik_SE_001", "Movrik_SE_002", "SE_Puchu_000", "SE_Puchu_001",
        "SE_Puchu_002",  "SE_Puchu_003",  "SE_Puchu_004",  "Swipe_OPEN",   "Swipe_CLOSE",
        "Btn01_ON",      "Btn01_OFF",     "Btn02_ON",      "Btn02_OFF",    "Mode_OPEN",
        "Mode_CLOSE",    "Attention",     "Turbo_ON",      "Turbo_OFF"};
    for (const auto& n : bgm) EXPECT_TRUE(doc["BGM"].contains(n)) << "BGM " << n;
    for (const auto& n : se) EXPECT_TRUE(doc["SE"].contains(n)) << "SE " << n;

    auto check = [](const nlohmann::json& table, const char* kind) {
        for (const auto& [name, v] : table.items()) {
            const bool arrayForm = v.is_array() && !v.empty() && v[0].is_string();
            ASSERT_TRUE(v.is_string() || arrayForm) << kind << " " << name;
            const std::string file = arrayForm ? v[0].get<std::string>() : v.get<std::string>();
            // Names carry their extension, so the lookup never has to guess one.
            EXPECT_NE(file.find('.'), std::string::npos) << file;
            EXPECT_TRUE(resolves(file)) << kind << " " << name << " -> " << file;
        }
    };
    check(doc["BGM"], "BGM");
    check(doc["SE"], "SE");
}

// A looping track's array entry gives the loop's start and end in seconds; the end must be the
// file's length, or the restart would cut the bar short or leave a gap.
TEST(AssetTree, LoopEntriesMatchTheirTrackLength) {
    const auto doc =
        nlohmann::json::parse(readFile(kAssets / "data" / "audio.json"), nullptr, false);
    ASSERT_TRUE(doc.is_object() && doc.contains("BGM"));
    for (const auto& [name, v] : doc["BGM"].items()) {
        if (!v.is_array() || v.size() < 3)
            continue;
        const std::string track = v[0].get<std::string>();
        const std::string wav = readFile(kAssets / "bgm" / track);
        ASSERT_GE(wav.size(), 44u) << track;
        auto le32 = [&](size_t o) {
            return uint32_t(uint8_t(wav[o])) | uint32_t(uint8_t(wav[o + 1])) << 8 |
                   uint32_t(uint8_t(wav[o + 2])) << 16 | uint32_t(uint8_t(wav[o + 3])) << 24;
        };
        const uint32_t rate = le32(24);
        const uint32_t bytesPerFrame = uint8_t(wav[32]);
        const uint32_t dataBytes = le32(40);
        ASSERT_GT(rate * bytesPerFrame, 0u);
        const double seconds = double(dataBytes) / bytesPerFrame / rate;
        EXPECT_NEAR(v[2].get<double>(), seconds, 1.0 / rate) << name;
    }
}

// Asset names the game's code spells out must exist in the tree. Formats ("%03d") and suffixes
// joined to a stem ("_OFF.png") are built at run time and are covered by the manifest; files the
// game writes itself are not assets.
TEST(AssetTree, NamesInGameSourcesExist) {
    const std::set<std::string> writtenAtRunTime = {"screenshot.png", "Data_Mode.plist"};
    const auto frames = framesOfBuiltSheets();
    const std::regex literal("\"([^\"\\\\%]+\\.(png|plist|ttf))\"");
    int seen = 0;
    for (const auto& e : fs::recursive_directory_iterator(kSource / "game")) {
        const auto ext = e.path().extension();
        if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        const std::string text = readFile(e.path());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), literal);
             it != std::sregex_iterator(); ++it) {
            std::string name = (*it)[1];
            if (writtenAtRunTime.count(name) || name.front() == '_')
                continue;
            ++seen;
            // A name with a folder ("data/audio.json" style) resolves from the tree's root too.
            const bool found =
                resolves(name) || fs::is_regular_file(kAssets / name) || frames.count(name);
            EXPECT_TRUE(found) << name << " used in " << e.path().lexically_relative(kSource)
                               << " has no file in the asset tree";
        }
    }
    RecordProperty("asset_names_in_sources", seen);
}

}  // namespace
