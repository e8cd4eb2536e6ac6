// Sound files: WAV (via SDL) and Ogg Vorbis (via libvorbisfile) to clips; clips back to WAV.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"

namespace eng {

/// Decodes a WAV file of any format SDL reads into 16-bit PCM at the file's own rate, mono or
/// stereo (more channels are mixed down to two). nullptr with `error` saying why; the error
/// starts with `displayName`. Needs no audio device.
std::shared_ptr<AudioClip> LoadWavFile(const std::string& path, const std::string& displayName,
                                       std::string& error);
/// The same for an Ogg Vorbis file.
std::shared_ptr<AudioClip> LoadOggFile(const std::string& path, const std::string& displayName,
                                       std::string& error);
/// Writes a 16-bit PCM WAV file; false with `error` set when it cannot be written.
bool WriteWavFile(const AudioClip& clip, const std::string& path, std::string& error);

}  // namespace eng
