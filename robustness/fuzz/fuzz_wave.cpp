// RIFF/WAVE data through the sound loader, as a WAVE resource reaches it: a
// file it accepts must lie within the bytes given, and its samples must
// convert for the tape whatever the format block says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "panelhost/sound/sound_outputs.h"
#include "platform/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::WaveData wave;
    if (!platform::read_wave_file(data, size, wave)) return 0;
    if (wave.samples == nullptr || wave.samples < data || wave.samples + wave.bytes > data + size) std::abort();
    panelhost::SoundClip clip;
    clip.format = GauWaveFormat{wave.format.format_tag, wave.format.channels, wave.format.samples_per_second,
                                wave.format.average_bytes_per_second, wave.format.block_align,
                                wave.format.bits_per_sample};
    clip.bytes.assign(wave.samples, wave.samples + wave.bytes);
    const std::vector<float> samples = panelhost::clip_samples(clip);
    for (float sample : samples)
        if (!(sample >= -1.0f && sample <= 1.0f)) std::abort();
    return 0;
}
