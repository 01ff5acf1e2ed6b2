// Replaces the main bundle and Quintarel's own bundle by empty folders for one test, and puts the real
// ones back at its end. Tests write string tables and documents into them.
#pragma once

#include "Platform/Foundation/Bundle.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace quintarel::testing {

class TemporaryBundles {
public:
    TemporaryBundles()
        : realMain_(platform::foundation::Bundle::main()->bundlePath()),
          folder_(std::filesystem::temp_directory_path() / ("quintarel-bundles-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(mainFolder());
        std::filesystem::create_directories(ownFolder());
        platform::foundation::Bundle::setMain(mainFolder());
        platform::foundation::Bundle::registerNamed("Quintarel", ownFolder());
    }
    ~TemporaryBundles() {
        platform::foundation::Bundle::setMain(realMain_);
        platform::foundation::Bundle::registerNamed("Quintarel", realMain_ / "Quintarel.bundle");
        std::filesystem::remove_all(folder_);
    }
    TemporaryBundles(const TemporaryBundles&) = delete;
    TemporaryBundles& operator=(const TemporaryBundles&) = delete;

    std::filesystem::path mainFolder() const { return folder_ / "main"; }
    std::filesystem::path ownFolder() const { return folder_ / "own"; }

    static void write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

private:
    std::filesystem::path realMain_;
    std::filesystem::path folder_;
};

}  // namespace quintarel::testing
