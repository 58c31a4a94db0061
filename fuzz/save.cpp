// Any bytes as the save file, through the store: load (and repair), every typed read of every
// record, save, load again; the second load must see what was saved.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/savedata/Singleton.h"

namespace {

std::vector<mk::ValueMap> loadAndReadEverything() {
    Singleton::resetForTests();
    Singleton* store = Singleton::getInstance();
    for (int r = -1; r <= savekey::kRecordCount + 1; ++r) {
        for (const auto& [key, value] : store->record(r)) {
            (void)store->getInt(r, key);
            (void)store->getInt64(r, key);
            (void)store->getBool(r, key);
            (void)store->getString(r, key);
            (void)value.asFloat();
            (void)value.asDouble();
        }
        (void)store->getInt(r, "missing key");
    }
    return store->records;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::useGameFolders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::clearScratch();
    fuzz::writeScratch("Data_Mode.plist", data, size);
    const std::vector<mk::ValueMap> loaded = loadAndReadEverything();
    FUZZ_CHECK(Singleton::getInstance()->Savedata());
    const std::vector<mk::ValueMap> reloaded = loadAndReadEverything();
    // Reals that are not numbers never equal themselves; the text of both must agree.
    FUZZ_CHECK(reloaded.size() == loaded.size());
    for (size_t i = 0; i < loaded.size(); ++i)
        FUZZ_CHECK(mk::plistToString(loaded[i]) == mk::plistToString(reloaded[i]));
    return 0;
}
