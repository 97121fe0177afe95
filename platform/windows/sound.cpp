// Sound on Windows: DirectSound (a device, secondary buffers) and the
// multimedia RIFF functions reading a WAVE file held in memory.
//
// A SoundDevice* is the device's IDirectSound*, a SoundBuffer* the buffer's
// IDirectSoundBuffer*. Every call with a null handle fails without calling
// the system; every failure only reports false (the sound player mutes).
#include "platform/sound.h"

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include "platform/windows/wave_reader.h"

namespace platform {
namespace {

// These casts undo the ones made at creation and add no reference: a handle stands for the single
// reference its create function obtained, and the matching release function gives that one back.
IDirectSound* device_of(SoundDevice* device) { return reinterpret_cast<IDirectSound*>(device); }
IDirectSoundBuffer* buffer_of(SoundBuffer* buffer) { return reinterpret_cast<IDirectSoundBuffer*>(buffer); }

// A WAVE file in memory, opened with the multimedia file functions.
class MemoryFile {
public:
    // The bytes are read where they lie, so data must stay valid for as long as this object lives.
    MemoryFile(const void* data, std::size_t size) {
        MMIOINFO info{};
        info.fccIOProc = FOURCC_MEM;
        // Opened for reading only: the buffer is never written.
        info.pchBuffer = static_cast<HPSTR>(const_cast<void*>(data));
        info.cchBuffer = static_cast<LONG>(size);
        // A failed open leaves null in file_, so is_open must be checked before the other methods
        // are used.
        file_ = mmioOpenA(nullptr, &info, MMIO_READ);
    }
    ~MemoryFile() {
        if (file_ != nullptr) mmioClose(file_, 0);
    }
    // A copy would close the same handle twice.
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    bool is_open() const { return file_ != nullptr; }

    // The chunk is both question and answer. On entry its form (for a RIFF search) or its id says
    // what to look for; on success all four fields describe the chunk found, and on failure it is
    // left as it was. A parent limits the search to that chunk's extent.
    bool descend(wave_reader::Chunk& chunk, const wave_reader::Chunk* parent, wave_reader::Find find) {
        MMCKINFO found{};
        UINT flags = 0;
        if (find == wave_reader::Find::riff) {
            found.fccType = chunk.form;
            flags = MMIO_FINDRIFF;
        } else {
            found.ckid = chunk.id;
            flags = MMIO_FINDCHUNK;
        }
        MMCKINFO outer{};
        if (parent != nullptr) outer = info_of(*parent);
        if (mmioDescend(file_, &found, parent != nullptr ? &outer : nullptr, flags) != MMSYSERR_NOERROR)
            return false;
        chunk.id = found.ckid;
        chunk.size = found.cksize;
        chunk.form = found.fccType;
        // Offsets count from the start of the file. For a RIFF chunk at offset 0 this is 8, where
        // the form type lies, although reading goes on behind the form at 12.
        chunk.data_offset = found.dwDataOffset;
        return true;
    }

    // The result can be less than count near the end of the file, and is -1 on an error.
    std::int32_t read(void* out, std::int32_t count) { return mmioRead(file_, static_cast<HPSTR>(out), count); }

    // Moves behind the chunk's end, worked out from its offset and size, so the chunk must be one
    // that descend filled in.
    bool ascend(const wave_reader::Chunk& chunk) {
        MMCKINFO info = info_of(chunk);
        return mmioAscend(file_, &info, 0) == MMSYSERR_NOERROR;
    }

private:
    static MMCKINFO info_of(const wave_reader::Chunk& chunk) {
        // The flags stay zero: nothing is written, so no chunk size ever has to be updated on
        // ascending.
        MMCKINFO info{};
        info.ckid = chunk.id;
        info.cksize = chunk.size;
        info.fccType = chunk.form;
        info.dwDataOffset = chunk.data_offset;
        return info;
    }

    HMMIO file_ = nullptr;
};

}  // namespace

bool sound_create_device(SoundDevice** device) {
    if (device == nullptr) return false;
    *device = nullptr;
    IDirectSound* created = nullptr;
    // The first null picks the default playback device.
    if (FAILED(DirectSoundCreate(nullptr, &created, nullptr)) || created == nullptr) return false;
    *device = reinterpret_cast<SoundDevice*>(created);
    return true;
}

// DirectSound wants this done after creating the device and before any of its buffers is played.
bool sound_set_cooperative_level(SoundDevice* device, WindowHandle window, std::uint32_t level) {
    if (device == nullptr) return false;
    return SUCCEEDED(device_of(device)->SetCooperativeLevel(static_cast<HWND>(window), level));
}

bool sound_create_buffer(SoundDevice* device, const WaveFormat& format, std::uint32_t bytes,
                         std::uint32_t capabilities, std::uint32_t, SoundBuffer** buffer) {
    // The output is cleared before the device is checked, so every later failure leaves the caller
    // with null.
    if (buffer == nullptr) return false;
    *buffer = nullptr;
    if (device == nullptr) return false;
    WAVEFORMATEX wave_format{};
    wave_format.wFormatTag = format.format_tag;
    wave_format.nChannels = format.channels;
    wave_format.nSamplesPerSec = format.samples_per_second;
    wave_format.nAvgBytesPerSec = format.average_bytes_per_second;
    wave_format.nBlockAlign = format.block_align;
    wave_format.wBitsPerSample = format.bits_per_sample;
    wave_format.cbSize = 0;
    // Zeroing the whole structure matters: its reserved field must be zero, and dwSize tells
    // DirectSound which layout it was given.
    DSBUFFERDESC description{};
    description.dwSize = sizeof description;
    description.dwFlags = capabilities;
    description.dwBufferBytes = bytes;
    description.lpwfxFormat = &wave_format;
    IDirectSoundBuffer* created = nullptr;
    if (FAILED(device_of(device)->CreateSoundBuffer(&description, &created, nullptr)) || created == nullptr)
        return false;
    *buffer = reinterpret_cast<SoundBuffer*>(created);
    return true;
}

// The buffer is circular, so a range running over its end comes back in two parts. Locking 300
// bytes at offset 900 of a 1000-byte buffer gives 100 bytes in part1 and 200 at the buffer's start
// in part2. Without a wrap, part2 is null and bytes2 is 0.
bool sound_lock(SoundBuffer* buffer, std::uint32_t offset, std::uint32_t bytes, void** part1,
                std::uint32_t* bytes1, void** part2, std::uint32_t* bytes2) {
    if (part1 == nullptr || bytes1 == nullptr || part2 == nullptr || bytes2 == nullptr) return false;
    *part1 = *part2 = nullptr;
    *bytes1 = *bytes2 = 0;
    if (buffer == nullptr) return false;
    void* first = nullptr;
    void* second = nullptr;
    // DWORD and uint32_t are distinct types on Windows, so the system gets locals rather than the
    // caller's pointers.
    DWORD first_bytes = 0;
    DWORD second_bytes = 0;
    if (FAILED(buffer_of(buffer)->Lock(offset, bytes, &first, &first_bytes, &second, &second_bytes, 0)))
        return false;
    *part1 = first;
    *bytes1 = first != nullptr ? first_bytes : 0;
    *part2 = second;
    *bytes2 = second != nullptr ? second_bytes : 0;
    return true;
}

// Takes back the two pointers that sound_lock gave, with the number of bytes written to each part.
bool sound_unlock(SoundBuffer* buffer, void* part1, std::uint32_t bytes1, void* part2, std::uint32_t bytes2) {
    if (buffer == nullptr) return false;
    return SUCCEEDED(buffer_of(buffer)->Unlock(part1, bytes1, part2, bytes2));
}

bool sound_set_position(SoundBuffer* buffer, std::uint32_t position) {
    if (buffer == nullptr) return false;
    return SUCCEEDED(buffer_of(buffer)->SetCurrentPosition(position));
}

bool sound_play(SoundBuffer* buffer, std::uint32_t flags) {
    if (buffer == nullptr) return false;
    // The first argument is reserved and must be 0; the second is the priority.
    return SUCCEEDED(buffer_of(buffer)->Play(0, 0, flags));
}

bool sound_get_status(SoundBuffer* buffer, std::uint32_t* status) {
    if (status == nullptr) return false;
    *status = 0;
    if (buffer == nullptr) return false;
    DWORD found = 0;
    if (FAILED(buffer_of(buffer)->GetStatus(&found))) return false;
    *status = found;
    return true;
}

// DirectSound only attenuates: 0 is full volume, -600 is 6 dB quieter, -10000 is silence, and a
// positive value fails.
bool sound_set_volume(SoundBuffer* buffer, std::int32_t hundredths_of_db) {
    if (buffer == nullptr) return false;
    return SUCCEEDED(buffer_of(buffer)->SetVolume(hundredths_of_db));
}

// The handle must not be used afterwards. True only says that it was not null, as the count
// Release returns is dropped.
bool sound_release_buffer(SoundBuffer* buffer) {
    if (buffer == nullptr) return false;
    buffer_of(buffer)->Release();
    return true;
}

// Buffers created from the device are to be released before it.
bool sound_release_device(SoundDevice* device) {
    if (device == nullptr) return false;
    device_of(device)->Release();
    return true;
}

bool read_wave_file(const void* data, std::size_t size, WaveData& wave) {
    wave = WaveData{};
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Checked before the multimedia functions see the file (see wave_reader.h).
    if (!wave_reader::riff_chunks_fit(bytes, size)) return false;
    // Closed on return. The samples in wave point into data itself, so the caller must keep data
    // for as long as wave is used.
    MemoryFile file(data, size);
    if (!file.is_open()) return false;
    return wave_reader::read_wave(file, bytes, size, wave);
}

}  // namespace platform
