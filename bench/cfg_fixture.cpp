/*
 * Builds the benchmark's configuration files: one fixed text, and large files that put generated
 * sections in front of that same text. The generated part depends only on the requested size, so
 * repeated runs get the same bytes.
 */
#include "bench/cfg_fixture.h"

#include <cstdio>

std::string RealisticCfg() {
  return
      "; plix engine configuration\r\n"
      "; written by the game on first start; edit with plixcfg\r\n"
      "\r\n"
      "[WINDOW_STATUS]\r\n"
      "WINDOW_MODE=0\r\n"
      "MAP_X=128\r\n"
      "MAP_Y=96\r\n"
      "DRAW_BLT_MODE=1\r\n"
      "\r\n"
      "; archive checks cost start-up time\r\n"
      "[SYSTEM_INFO]\r\n"
      "WINDOW_POS_SAVE=1\r\n"
      "PACK_HEADER_CHECK=1\r\n"
      "PACK_DATA_CHECK=0\r\n"
      "SAVE_SLOT=3\r\n"
      "LAST_SCENE=0x0041\r\n"
      "\r\n"
      "[SOUND_INFO]\r\n"
      "SOUND_QUALITY=1\r\n"
      "DIRECT_SOUND_USE=1\r\n"
      "SOUND_BUFFER=0\r\n"
      "SOUND_STREAM=1\r\n"
      "BGM_VOLUME=80\r\n"
      "SE_VOLUME=100\r\n"
      "VOICE_VOLUME=100\r\n"
      "\r\n"
      "; aspect-ratio full screen\r\n"
      "[RESOLVING_POWER_INFO]\r\n"
      "RESOLVING_POWER_MODE=0\r\n"
      "RESOLVING_ZOOM_MODE=1\r\n"
      "RESOLVING_ZOOM_SURFACE=1\r\n"
      "\r\n"
      "[KEY_INFO]\r\n"
      "KEY_OK=13\r\n"
      "KEY_CANCEL=27\r\n"
      "KEY_SKIP=17\r\n"
      "KEY_AUTO=65\r\n"
      "\r\n"
      "[TEXT_INFO]\r\n"
      "TEXT_SPEED=5\r\n"
      "AUTO_WAIT=3\r\n"
      "FONT_NAME=\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e\r\n";
}

bool WriteLargeCfg(const std::string& path, size_t bytes) {
  // Binary mode, since text mode on Windows would turn each \r\n into \r\r\n and spoil the count
  // in written.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const std::string tail = RealisticCfg();
  static const char* const kKeys[] = {"SPAWN_RATE", "DRAW_ORDER", "FADE_TIME", "SCRIPT_FLAG",
                                      "CG_FLAG", "SCENE_SEEN", "VOICE_MASK", "LAYER_ALPHA"};
  size_t written = 0;
  // The tail is counted in advance, so filler stops once both together reach bytes; when bytes is
  // no larger than the tail, the file is the tail alone.
  for (unsigned section = 0; written + tail.size() < bytes; ++section) {
    written += static_cast<size_t>(std::fprintf(f, "[STAGE_%05u_INFO]\r\n", section));
    if (section % 8 == 0) written += static_cast<size_t>(std::fprintf(f, "; stage %u\r\n", section));
    for (unsigned k = 0; k < 24 && written + tail.size() < bytes; ++k) {
      // The suffix keeps the eight repeating names distinct within a section; section 1 with k = 2
      // gives FADE_TIME_02=17377, from 217377 modulo 100000.
      written += static_cast<size_t>(std::fprintf(f, "%s_%02u=%u\r\n", kKeys[k % 8], k,
                                                  (section * 7919u + k * 104729u) % 100000u));
    }
    written += static_cast<size_t>(std::fprintf(f, "\r\n"));
  }
  std::fwrite(tail.data(), 1, tail.size(), f);
  return std::fclose(f) == 0;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The file is closed even after a short write, and a failed close counts too, since buffered
  // bytes may be written out only then.
  return std::fclose(f) == 0 && ok;
}
