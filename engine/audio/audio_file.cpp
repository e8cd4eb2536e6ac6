// Decoding WAV and Ogg Vorbis files to clips, and writing clips as WAV.
#include "engine/audio/audio_file.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace eng {

namespace {

// No sound file the game could want is this long; a bigger one is a broken or wrong file.
constexpr std::size_t kMaxFrames = 44100u * 60u * 10u;

}  // namespace

// Lets SDL read and convert the file, then copies the result into a clip. SDL allocates the loaded
// bytes, so each way out after a successful load must free them.
std::shared_ptr<AudioClip> LoadWavFile(const std::string& path, const std::string& displayName,
                                       std::string& error) {
  SDL_AudioSpec format;
  Uint8* data = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV(path.c_str(), &format, &data, &length)) {
    error = displayName + ": not a readable WAV file (" + SDL_GetError() + ")";
    return nullptr;
  }
  // Tested on the raw byte length, before the conversion buffer is sized from it. The limit is
  // 26,460,000 x 8 = 211,680,000 bytes, which also keeps the later cast to int in range.
  if (length > kMaxFrames * 8) {
    SDL_FreeWAV(data);
    error = displayName + ": longer than ten minutes";
    return nullptr;
  }
  const int channels = format.channels >= 2 ? 2 : 1;
  SDL_AudioCVT cvt;
  // The rate is the same on both sides, so only the sample format and channel count can change and
  // nothing is resampled.
  if (SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, AUDIO_S16SYS, channels,
                        format.freq) < 0) {
    error = displayName + ": unsupported WAV sample format (" + SDL_GetError() + ")";
    SDL_FreeWAV(data);
    return nullptr;
  }
  // SDL converts in place and may need room to grow; len_mult is that factor. With 8-bit mono,
  // 1,000 bytes become 2,000 bytes of 16-bit samples in the same buffer.
  std::vector<Uint8> buffer(static_cast<std::size_t>(length) *
                            static_cast<std::size_t>(cvt.len_mult));
  std::memcpy(buffer.data(), data, length);
  SDL_FreeWAV(data);
  cvt.buf = buffer.data();
  cvt.len = static_cast<int>(length);
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
    error = displayName + ": cannot convert the WAV samples (" + SDL_GetError() + ")";
    return nullptr;
  }
  const std::size_t bytes = cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : length;
  std::vector<std::int16_t> samples(bytes / sizeof(std::int16_t));
  std::memcpy(samples.data(), buffer.data(), samples.size() * sizeof(std::int16_t));
  // Less than one whole frame counts as empty: a stereo file needs at least two values.
  if (samples.size() < static_cast<std::size_t>(channels)) {
    error = displayName + ": the WAV file holds no samples";
    return nullptr;
  }
  return std::make_shared<AudioClip>(std::move(samples), format.freq, channels);
}

// Decodes block by block into one growing vector until the stream ends. After a successful open,
// ov_clear must run on every way out; it also closes the file.
std::shared_ptr<AudioClip> LoadOggFile(const std::string& path, const std::string& displayName,
                                       std::string& error) {
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) {
    error = displayName + ": not a readable Ogg Vorbis file";
    return nullptr;
  }
  const vorbis_info* info = ov_info(&vf, -1);
  if (!info || info->channels < 1 || info->rate <= 0) {
    ov_clear(&vf);
    error = displayName + ": the Ogg Vorbis stream has no usable format";
    return nullptr;
  }
  const int inChannels = info->channels;
  const int rate = static_cast<int>(info->rate);
  const int channels = inChannels >= 2 ? 2 : 1;
  std::vector<std::int16_t> samples;
  std::vector<std::int16_t> block(4096);
  int section = 0;
  while (true) {
    // Asks for signed 16-bit values in the machine's own byte order, so they can be used without
    // swapping. A positive result is a count of bytes, at most 8,192, not of samples.
    const long got = ov_read(&vf, reinterpret_cast<char*>(block.data()),
                             static_cast<int>(block.size() * sizeof(std::int16_t)),
                             SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section);
    if (got == 0) break;
    if (got < 0) {
      // A damaged page: what was decoded before it is still good sound, so keep reading.
      if (got == OV_HOLE) continue;
      ov_clear(&vf);
      error = displayName + ": the Ogg Vorbis data is damaged";
      return nullptr;
    }
    const std::size_t n = static_cast<std::size_t>(got) / sizeof(std::int16_t);
    for (std::size_t f = 0; f + static_cast<std::size_t>(inChannels) <= n; f += inChannels) {
      samples.push_back(block[f]);
      if (channels == 2) samples.push_back(block[f + 1]);
    }
    // Checked after each decoded block, so an overlong file stops here instead of filling memory
    // to its end.
    if (samples.size() / channels > kMaxFrames) {
      ov_clear(&vf);
      error = displayName + ": longer than ten minutes";
      return nullptr;
    }
  }
  ov_clear(&vf);
  if (samples.empty()) {
    error = displayName + ": the Ogg Vorbis file holds no samples";
    return nullptr;
  }
  return std::make_shared<AudioClip>(std::move(samples), rate, channels);
}

bool WriteWavFile(const AudioClip& clip, const std::string& path, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = "cannot write '" + path + "'";
    return false;
  }
  // Writes the lowest byte first, as WAV requires, whatever the machine's order: 44100 (0xAC44)
  // goes out as 44 AC 00 00.
  auto u32 = [&](std::uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16),
                                static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
  };
  auto u16 = [&](std::uint16_t v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
  };
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(clip.samples().size() * 2);
  const std::uint16_t channels = static_cast<std::uint16_t>(clip.channels());
  const std::uint32_t rate = static_cast<std::uint32_t>(clip.sampleRate());
  std::fwrite("RIFF", 1, 4, f);
  // Counts what follows this field: 4 bytes for WAVE, 24 for the format chunk and 8 for the data
  // header, then the samples.
  u32(36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);  // integer PCM
  u16(channels);
  u32(rate);
  // Bytes per second, followed by bytes per frame: 44100 Hz stereo gives 176400 and 4.
  u32(rate * channels * 2);
  u16(static_cast<std::uint16_t>(channels * 2));
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(dataBytes);
  // The cast keeps the bit pattern, so -1 is written as FF FF.
  for (std::int16_t s : clip.samples()) u16(static_cast<std::uint16_t>(s));
  const bool ok = std::fclose(f) == 0;
  if (!ok) error = "cannot finish writing '" + path + "'";
  return ok;
}

}  // namespace eng
