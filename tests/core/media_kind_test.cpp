/*
 * Checks how a file's kind is told from its first bytes, and the MP3 parsing that this and the
 * length of a sound rest on. SniffMedia names the kind, and two small predicates say whether it is
 * a sound or a picture to convert. For MP3, the tests cover the size of a leading tag, the fields
 * of a frame header, the search for the first real frame, the count of frames and the encoder's
 * info frame. Most input is built here from headers and filler; the last test reads files that
 * lame wrote.
 */
#include "media/media_kind.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/mp3_frames.h"
#include "support/build_dir.h"
#include "support/bytes.h"

namespace efx {
namespace {

using test::Bytes;

// MPEG-1 layer III, 128 kbit/s, 44100 Hz, joint stereo, no CRC: 417 bytes.
const std::string kStereoHeader = Bytes({0xFF, 0xFB, 0x90, 0x64});
// MPEG-2 layer III, 32 kbit/s, 22050 Hz, mono: 104 bytes.
const std::string kMonoHeader = Bytes({0xFF, 0xF3, 0x40, 0xC4});

// The flag 0x10 announces a footer. Its 10 bytes follow the body but are not counted in the size
// field, so a body of 300 makes a tag of 310 bytes without a footer and 320 with one.
std::string Id3Tag(int bodyBytes, bool footer) {
  std::string tag = "ID3" + Bytes({4, 0, footer ? 0x10 : 0});
  // The size is stored seven bits to a byte, the top bit clear: 300 = 2 * 128 + 44 is written as
  // 0, 0, 2, 44.
  tag += Bytes({(bodyBytes >> 21) & 0x7F, (bodyBytes >> 14) & 0x7F, (bodyBytes >> 7) & 0x7F,
                bodyBytes & 0x7F});
  return tag + std::string(bodyBytes + (footer ? 10 : 0), '\0');
}

// The filler 0x55 cannot be taken for the start of a frame, which begins with 0xFF. bytes is the
// whole frame with its header, so it must not be smaller than the header.
std::string Frame(const std::string& header, std::size_t bytes) {
  return header + std::string(bytes - header.size(), '\x55');
}

std::string Frames(const std::string& header, std::size_t bytes, int count) {
  std::string frames;
  for (int i = 0; i < count; ++i) frames += Frame(header, bytes);
  return frames;
}

const std::string kAsfGuid = Bytes({0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9,
                                    0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C});

// The brand stands at byte 8, right after the type, and decides the kind: the same box is Mp4 with
// a sound's or film's brand and Other with a picture's.
std::string Ftyp(const std::string& brand) {
  return Bytes({0, 0, 0, 0x1C}) + "ftyp" + brand + std::string(4, '\0') + "isom";
}

// A tag at the start counts as MP3 when nothing behind it says otherwise, but FLAC's mark behind a
// tag wins. Without a tag, bare frames must come in a chain of three or run exactly to the end,
// because a few bytes that look like a header turn up by chance in other files.
TEST(SniffMedia, TellsEachKindByItsFirstBytesWhateverTheName) {
  struct Case {
    std::string head;
    MediaKind kind;
  } cases[] = {
      {std::string("\x89PNG\r\n\x1A\n\0\0", 10), MediaKind::Png},
      {Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10}) + "JFIF", MediaKind::Jpeg},
      {"GIF89a\x14\0\x0A\0", MediaKind::Gif},
      {"GIF87a\x14\0\x0A\0", MediaKind::Gif},
      {Id3Tag(300, false), MediaKind::Mp3},
      {Id3Tag(300, false).substr(0, 10), MediaKind::Mp3},  // the tag alone claims it
      {Frames(kStereoHeader, 417, 3), MediaKind::Mp3},
      {Frames(kMonoHeader, 104, 1), MediaKind::Mp3},  // one frame to the end
      {std::string(1, '\0') + Frames(kStereoHeader, 417, 3), MediaKind::Mp3},  // a stray byte
      {std::string(40000, 'x') + Frames(kMonoHeader, 104, 5), MediaKind::Mp3},
      {Ftyp("M4A "), MediaKind::Mp4},
      {Ftyp("mp42"), MediaKind::Mp4},
      {Ftyp("heic"), MediaKind::Other},  // a picture
      {kAsfGuid + std::string(14, '\0'), MediaKind::Asf},
      {"fLaC\0\0\0\x22", MediaKind::Flac},
      {Id3Tag(20, false) + "fLaC\0\0\0\x22", MediaKind::Flac},
      {"OggS\0\x02", MediaKind::Ogg},
      {"BM\x36\0\0\0\0\0\0\0", MediaKind::Other},
      {"RIFF\x24\0\0\0WAVE", MediaKind::Other},
      {"RIFF\x24\0\0\0WAVEdata" + Frames(kStereoHeader, 417, 3), MediaKind::Other},
      {"MThd\0\0\0\x06\0\0", MediaKind::Other},
      {"GIF90a", MediaKind::Other},
      {"\x89PNG", MediaKind::Other},                             // cut before the signature ends
      {kMonoHeader, MediaKind::Other},                           // a header with no frame behind it
      {Frames(kStereoHeader, 417, 2) + "xx", MediaKind::Other},  // two in a row happen by chance
      {std::string(70000, 'x') + Frames(kMonoHeader, 104, 5), MediaKind::Other},  // beyond the head
      {Frames(Bytes({0xFF, 0xFD, 0x90, 0x64}), 417, 3), MediaKind::Other},        // layer II
      {Bytes({0xFF, 0xFB, 0xF0, 0x64}), MediaKind::Other},                        // no such bitrate
      {Bytes({0xFF, 0xFB, 0x9C, 0x64}), MediaKind::Other},  // no such sample rate
      {"ID3\x04\0\0\x80\0\0\0", MediaKind::Other},          // a size no tag has
      {"", MediaKind::Other},
  };
  for (const Case& c : cases) {
    // The input is cut to the length a caller would sniff. That makes the row with frames after
    // 70000 bytes come out as Other, while those after 40000 are still found.
    EXPECT_EQ(SniffMedia(std::string_view(c.head).substr(0, kSniffBytes)), c.kind)
        << testing::PrintToString(c.head.substr(0, 40));
  }
}

TEST(SniffMedia, OnlyWhatTheDrillCannotPlayIsASoundToConvert) {
  // Each sound is also checked not to be a picture, so none of these kinds could be sent to both
  // conversions.
  for (MediaKind kind :
       {MediaKind::Mp3, MediaKind::Mp4, MediaKind::Asf, MediaKind::Flac, MediaKind::Ogg}) {
    EXPECT_TRUE(IsConvertibleSound(kind));
    EXPECT_FALSE(IsConvertiblePicture(kind));
  }
  for (MediaKind kind : {MediaKind::Other, MediaKind::Png, MediaKind::Jpeg, MediaKind::Gif}) {
    EXPECT_FALSE(IsConvertibleSound(kind));
  }
}

TEST(SniffMedia, OnlyPngJpegAndGifArePicturesToConvert) {
  EXPECT_TRUE(IsConvertiblePicture(MediaKind::Png));
  EXPECT_TRUE(IsConvertiblePicture(MediaKind::Jpeg));
  EXPECT_TRUE(IsConvertiblePicture(MediaKind::Gif));
  EXPECT_FALSE(IsConvertiblePicture(MediaKind::Mp3));
  EXPECT_FALSE(IsConvertiblePicture(MediaKind::Other));
}

TEST(Id3TagSize, CountsHeaderBodyAndFooter) {
  EXPECT_EQ(Id3TagSize(Id3Tag(300, false)), 310u);
  // This body needs three of the size bytes: 200000 = 12 * 16384 + 26 * 128 + 64.
  EXPECT_EQ(Id3TagSize(Id3Tag(200000, false)), 200010u);
  EXPECT_EQ(Id3TagSize(Id3Tag(300, true)), 320u);
  EXPECT_EQ(Id3TagSize(kStereoHeader), 0u);
  // Too short to hold a tag's 10-byte header, so the size is 0, as it is where no tag starts.
  EXPECT_EQ(Id3TagSize("ID3\x04\0"), 0u);
}

TEST(ParseMp3Header, GivesRateChannelsAndFrameSize) {
  auto stereo = ParseMp3Header(kStereoHeader);
  ASSERT_TRUE(stereo);
  EXPECT_EQ(stereo->sampleRate, 44100);
  EXPECT_EQ(stereo->channels, 2);
  EXPECT_EQ(stereo->bitrateKbps, 128);
  EXPECT_EQ(stereo->samplesPerFrame, 1152);
  // 144 * 128000 / 44100 is 417.96, and the fraction is dropped.
  EXPECT_EQ(stereo->frameBytes, 417u);
  // Counted from the frame's start: 4 bytes of header and 32 of side information in stereo. The
  // mono header below has 9 of side information, which gives 13.
  EXPECT_EQ(stereo->infoTagAt, 36u);
  // 0x92 is 0x90 with the padding bit set, which makes the frame one byte longer.
  auto padded = ParseMp3Header(Bytes({0xFF, 0xFB, 0x92, 0x64}));
  ASSERT_TRUE(padded);
  EXPECT_EQ(padded->frameBytes, 418u);
  auto mono = ParseMp3Header(kMonoHeader);
  ASSERT_TRUE(mono);
  EXPECT_EQ(mono->sampleRate, 22050);
  EXPECT_EQ(mono->channels, 1);
  EXPECT_EQ(mono->samplesPerFrame, 576);
  // With 576 samples to a frame the factor is 72: 72 * 32000 / 22050 is 104.49, cut to 104.
  EXPECT_EQ(mono->frameBytes, 104u);
  EXPECT_EQ(mono->infoTagAt, 13u);
  // 0xFA is 0xFB with its lowest bit cleared, which says that the frame has a CRC.
  auto crc = ParseMp3Header(Bytes({0xFF, 0xFA, 0x90, 0x64}));
  ASSERT_TRUE(crc);
  EXPECT_EQ(crc->infoTagAt, 36u) << "the tag sits where it sits without a CRC";
  auto mpeg25 = ParseMp3Header(Bytes({0xFF, 0xE3, 0x18, 0xC4}));  // 8000 Hz, 8 kbit/s
  ASSERT_TRUE(mpeg25);
  EXPECT_EQ(mpeg25->sampleRate, 8000);
}

TEST(FindFirstFrame, SkipsWhatIsNoFrameAndFalseSyncs) {
  // The junk is 10 bytes long with the false header at 4. That header claims 417 bytes, so the
  // next one would have to be at 421, which is filler inside the first real frame.
  const std::string junk = "junk" + Bytes({0xFF, 0xFB, 0x90, 0x64}) + "xx";  // a lone false sync
  const std::string stream = junk + Frame(kStereoHeader, 417) + Frame(kStereoHeader, 417);
  EXPECT_EQ(FindFirstFrame(stream, 0), junk.size());
  EXPECT_EQ(FindFirstFrame(Frame(kMonoHeader, 104), 0), 0u) << "one frame to the end";
  EXPECT_EQ(FindFirstFrame(std::string(5000, 'x'), 0), std::string::npos);
  // The header promises 417 bytes and 300 are there, so the frame neither reaches another one nor
  // ends with the data.
  EXPECT_EQ(FindFirstFrame(Frame(kStereoHeader, 300), 0), std::string::npos) << "cut short";
  // A chain of three is asked for, and two frames followed by other bytes do not make one.
  EXPECT_EQ(FindFrameChain(Frames(kStereoHeader, 417, 2) + "xx", 0, 3), std::string::npos);
  EXPECT_EQ(FindFrameChain(junk + Frames(kStereoHeader, 417, 3), 0, 3), junk.size());
}

TEST(CountFrames, CountsAcrossWhatLiesBetween) {
  EXPECT_EQ(CountFrames(Frames(kStereoHeader, 417, 7)), 7u);
  // The count must go on after the tag of 60 bytes, or it would stop at 3.
  EXPECT_EQ(CountFrames(Frames(kStereoHeader, 417, 3) + Id3Tag(50, false) +
                        Frames(kStereoHeader, 417, 4)),
            7u)
      << "two files joined, the second with a tag";
  // The second frame counts although text and not another header follows it.
  EXPECT_EQ(CountFrames(std::string(1, 'x') + Frames(kMonoHeader, 104, 2) + "tail"), 2u);
  EXPECT_EQ(CountFrames(std::string(3000, 'x')), 0u);
}

// An encoder's first frame: "Info", frame count, then its own extension with
// a delay of 576 and a padding of 1200 samples.
std::string InfoFrame(const std::string& encoder, int frames) {
  // The 32 zero bytes put the mark at 36, the infoTagAt of a stereo header. The flag value 1 says
  // that the frame count is the one optional field present.
  std::string frame = kStereoHeader + std::string(32, '\0') + "Info" + Bytes({0, 0, 0, 1});
  // The count is written into the two low bytes, so frames must stay below 65536.
  frame += Bytes({0, 0, (frames >> 8) & 0xFF, frames & 0xFF});
  // Delay and padding stand 21 bytes into the extension, whatever the length of the encoder's
  // name, which must not exceed 21.
  std::string extension = encoder + std::string(21 - encoder.size(), '\0');
  // Two numbers of 12 bits share three bytes: 576 is 0x240 and 1200 is 0x4B0, which gives 0x24,
  // 0x04, 0xB0.
  extension += Bytes({576 >> 4, ((576 & 0xF) << 4) | (1200 >> 8), 1200 & 0xFF});
  return Frame(frame + extension, 417);
}

TEST(ParseInfoFrame, GivesTheSoundsOwnLengthAndWhereItStarts) {
  const Mp3Header header = *ParseMp3Header(kStereoHeader);
  auto lame = ParseInfoFrame(InfoFrame("LAME3.100", 100), header);
  ASSERT_TRUE(lame);
  ASSERT_TRUE(lame->samples);
  // 115200 samples in the frames less 1776 of delay and padding leave 113424.
  EXPECT_EQ(*lame->samples, 100u * 1152 - 576 - 1200);
  EXPECT_EQ(lame->frames, 100u);
  std::string withCrc = InfoFrame("LAME3.100", 100);
  // Turns the header into one with a CRC and moves nothing else, so the info mark must still be
  // found at 36.
  withCrc[1] = '\xFA';
  auto crc = ParseInfoFrame(withCrc, *ParseMp3Header(withCrc));
  ASSERT_TRUE(crc && crc->samples) << "frames with a CRC";
  EXPECT_EQ(*crc->samples, *lame->samples);
  // The decoder adds 529 samples of its own to the encoder's 576, so the sound starts after 1105.
  EXPECT_EQ(lame->leadingSamples, 576u + 529);
  // The same bytes under a name that is not lame's: delay and padding are not believed, but the
  // frame is still recognised so that it can be left out of the sound.
  auto other = ParseInfoFrame(InfoFrame("Other", 100), header);
  ASSERT_TRUE(other) << "still a frame without sound";
  EXPECT_FALSE(other->samples);
  EXPECT_EQ(other->leadingSamples, 0u);
  EXPECT_FALSE(ParseInfoFrame(Frame(kStereoHeader, 417), header)) << "a frame of sound";
}

// A file scripts/make_test_media.sh made with lame, read whole.
std::string LameOutput(const std::string& name) {
  std::ifstream in(test::InBuildDir("test-media/" + name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// lame's own tag on its frames with and without a CRC ("lame -p"): the two
// seconds of 44100 Hz that sox gave it, however the frames are protected.
TEST(ParseInfoFrame, ReadsTheTagLameWritesWithAndWithoutACrc) {
  struct Read {
    bool crc;
    Mp3InfoFrame info;
    std::uint64_t framesAfter;
  };
  std::vector<Read> reads;
  for (const char* name : {"stereo.mp3", "crc.mp3"}) {
    SCOPED_TRACE(name);
    const std::string file = LameOutput(name);
    ASSERT_GT(file.size(), 10000u) << "made by scripts/make_test_media.sh";
    // If no frame were found, substr would throw on npos and fail the test. stream points into
    // file and so must not outlive it.
    const std::string_view stream = std::string_view(file).substr(FindFirstFrame(file, 0));
    const std::optional<Mp3Header> header = ParseMp3Header(stream);
    ASSERT_TRUE(header);
    const std::optional<Mp3InfoFrame> info =
        ParseInfoFrame(stream.substr(0, header->frameBytes), *header);
    ASSERT_TRUE(info && info->samples);
    // The lowest bit of the second byte is clear when the frames have a CRC. Counting starts
    // behind the info frame, which holds no sound and is not part of the count it states.
    reads.push_back({(static_cast<unsigned char>(stream[1]) & 1) == 0, *info,
                     CountFrames(stream.substr(header->frameBytes))});
  }
  // The checks below index both entries, so the test must stop if one is missing.
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_FALSE(reads[0].crc);
  EXPECT_TRUE(reads[1].crc) << "lame -p protects its frames";
  for (const Read& read : reads) {
    // Two seconds of 44100 samples; the frames hold more, and the tag's delay and padding take off
    // the rest.
    EXPECT_EQ(*read.info.samples, 88200u);
    EXPECT_EQ(read.info.frames, read.framesAfter);
  }
  EXPECT_EQ(reads[1].info.leadingSamples, reads[0].info.leadingSamples);
  EXPECT_GE(reads[0].info.leadingSamples, 529u) << "the decoder's own delay at least";
}

}  // namespace
}  // namespace efx
