// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/SdlHostLoader.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "common/OutsideFile.hpp"
#include "hosts/sdl/SdlHostModule.hpp"

namespace hm {
namespace {

// The folders the module may be in, in order.
std::vector<std::filesystem::path> ModuleFolders() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without the executable's path there is nowhere to look; the empty list makes LoadSdlHost skip
  // its loop and throw.
  if (error) return {};
  const std::filesystem::path folder = executable.parent_path();
  // The executable's own folder comes first, so a module beside it wins over an installed one. The
  // normal form resolves a .. by text alone, without looking at the disk.
  return {folder, (folder / HM_SDL_MODULE_FROM_BINDIR).lexically_normal()};
}

}  // namespace

std::unique_ptr<Host> LoadSdlHost(const SdlHostSettings& settings) {
  std::string tried;
  for (const std::filesystem::path& folder : ModuleFolders()) {
    const std::filesystem::path path = folder / kSdlModuleFile;
    std::error_code missing;
    // The form with an error code does not throw: a path that cannot be examined counts as missing
    // and the search goes on.
    if (!std::filesystem::exists(path, missing)) {
      tried += (tried.empty() ? "" : ", ") + path.string();
      continue;
    }
    // Never closed: SDL's libraries keep threads and handlers to the process's end.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // A module that is present but does not load ends the search, so the next folder cannot hide
    // the reason.
    if (!module) throw OutsideError(path.string(), std::nullopt, "the window and sound module cannot be loaded: " + std::string(dlerror()));
    const auto create = reinterpret_cast<CreateSdlHostFunction>(dlsym(module, kSdlModuleEntry));
    if (!create)
      throw OutsideError(path.string(), std::nullopt,
                         "is not the window and sound module (no " + std::string(kSdlModuleEntry) + ")");
    // The interface value goes along so that the module can turn down a program it does not match;
    // it answers with null.
    std::unique_ptr<Host> host(create(&settings, kSdlModuleInterface));
    if (!host) throw OutsideError(path.string(), std::nullopt, "is of another build of the program, or its host cannot start");
    return host;
  }
  throw OutsideError(kSdlModuleFile, std::nullopt, "the window and sound module is not installed (looked for " + tried + ")");
}

}  // namespace hm
