// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/SdlHostLoader.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "hosts/sdl/SdlHostModule.hpp"

namespace hm {
namespace {

// The folders the module may be in, in order.
std::vector<std::filesystem::path> ModuleFolders() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const std::filesystem::path folder = executable.parent_path();
  return {folder, (folder / HM_SDL_MODULE_FROM_BINDIR).lexically_normal()};
}

}  // namespace

std::unique_ptr<Host> LoadSdlHost(const SdlHostSettings& settings, std::string& error) {
  std::string tried;
  for (const std::filesystem::path& folder : ModuleFolders()) {
    const std::filesystem::path path = folder / kSdlModuleFile;
    std::error_code missing;
    if (!std::filesystem::exists(path, missing)) {
      tried += (tried.empty() ? "" : ", ") + path.string();
      continue;
    }
    // Never closed: SDL's libraries keep threads and handlers to the process's end.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      error = "the window and sound module cannot be loaded: " + std::string(dlerror());
      return nullptr;
    }
    const auto create = reinterpret_cast<CreateSdlHostFunction>(dlsym(module, kSdlModuleEntry));
    if (!create) {
      error = path.string() + " is not the window and sound module (no " + kSdlModuleEntry + ")";
      return nullptr;
    }
    std::unique_ptr<Host> host(create(&settings, kSdlModuleInterface));
    if (!host) error = path.string() + " is of another build of the program, or its host cannot start";
    return host;
  }
  error = "the window and sound module " + std::string(kSdlModuleFile) + " is not installed (looked for " +
          tried + ")";
  return nullptr;
}

}  // namespace hm
