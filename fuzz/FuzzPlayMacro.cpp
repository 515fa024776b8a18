// Any byte string either queues entries or raises error 5, and always ends:
// never a crash, a hang or another exception. Background mode ("MB" first), so
// only a full queue makes the interpreter wait, and the ticks of virtual time
// end that wait. A few variables let the "X" and "=" forms be reached: the
// fuzzer finds their references among the bytes (handles 0-2).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lifecycle/RunTimeError.hpp"
#include "platform/headless/VirtualTimeBase.hpp"
#include "sound/MusicMacro.hpp"
#include "sound/ToneOutput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hm;
  VirtualTimeBase time(VirtualTimeOptions{8000});
  ToneOutput tone(time);
  MusicMacro music(tone);
  tone.InitToneOutput();
  music.ResetMusicSettings();
  MacroVariables variables;
  variables.AddString("CDE");
  variables.AddString(std::string("O2X\3\0\0\0\0", 8));  // plays the first
  variables.AddString(std::string("X\3\2\0\0\0", 6));    // plays itself
  variables.AddNumber(4);
  variables.AddNumber(-2.5L);
  variables.AddNumber(1e30L);

  std::string text = "MB";
  text.append(reinterpret_cast<const char*>(data), size);
  std::size_t queued = 0;
  tone.SetEntryObserver([&](const NoteEntry&) { ++queued; });
  try {
    music.PlayMacro(text, &variables);
  } catch (const RunTimeError& error) {
    if (error.Number() != kIllegalFunctionCall) __builtin_trap();
  }
  if (music.Settings().nestingDepth != 0) __builtin_trap();
  if (tone.QueueCount() > kNoteQueueSize) __builtin_trap();
  // Nothing queued may be lost: every entry is taken before the output stops.
  tone.ShutdownToneOutput();
  if (tone.QueueCount() != 0 || tone.IsOutputActive()) __builtin_trap();
  (void)queued;
  return 0;
}
