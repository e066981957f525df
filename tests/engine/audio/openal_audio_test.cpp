// The OpenAL backend on the library's silent output device: voices start, change, end and stop
// through real sources, with the same timing model as the recording backend.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/openal_audio.hpp"
#include "engine/core/log.hpp"
#include "support/test_support.hpp"

namespace {

using namespace eng;

TEST(OpenAlAudio, RunsVoicesOnTheSilentDevice) {
  // The silent device is only offered when asked for before the library starts.
  const testsupport::ScopedEnv env({{"ALSOFT_DRIVERS", "null"}}, true);
  Log log;
  log.set_echo(false);
  auto al = open_openal_audio(log, "No Output");
  if (!al) GTEST_SKIP() << "OpenAL's silent device is not available here";
  EXPECT_STREQ(al->backend_name(), "openal");
  auto s = std::make_shared<AudioStream>();
  s->pcm.assign(2205, 500);  // 0.1 s
  std::vector<VoiceId> ids;
  for (int i = 0; i < 40; ++i) ids.push_back(al->play(s, {}));  // more voices than sources
  int done = 0;
  al->finished.connect([&](VoiceId) { ++done; });
  VoiceParams p;
  p.positional = true;
  p.position = {300, 0};
  p.pitch = 1.5;
  al->set_params(ids[0], p);
  al->stop(ids[1]);
  al->update(0.2);
  EXPECT_EQ(done, 39);
  EXPECT_EQ(al->voice_count(), 0u);
  s.reset();
  al->update(0.1);  // drops the buffer of the gone stream
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
