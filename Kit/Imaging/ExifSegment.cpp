/*
 * Builds and parses the EXIF payload of a JPEG APP1 segment. make lays out a big-endian TIFF block
 * with writeIFD, keeping values of up to four bytes inside their entries and putting longer ones
 * after each IFD, and computes the Exif IFD's offset from IFD 0's size. readOrientation and
 * readDate check the six-byte header, the byte-order mark and the number 42, then walk IFD entries
 * through TiffReader, whose reads give nothing instead of leaving the block.
 */
#include "Kit/Imaging/ExifSegment.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <optional>

namespace kit {

namespace {

// The six bytes every EXIF APP1 payload starts with, before the TIFF block.
constexpr std::array<uint8_t, 6> exifHeader { 'E', 'x', 'i', 'f', 0, 0 };
constexpr uint16_t orientationTag = 0x0112;
constexpr uint16_t dateTimeTag = 0x0132;
constexpr uint16_t exifIFDTag = 0x8769;
constexpr uint16_t exifVersionTag = 0x9000;
constexpr uint16_t dateTimeOriginalTag = 0x9003;
constexpr uint16_t offsetTimeOriginalTag = 0x9011;
constexpr uint16_t typeASCII = 2;
constexpr uint16_t typeShort = 3;
constexpr uint16_t typeLong = 4;
constexpr uint16_t typeUndefined = 7;
// Each IFD entry: tag, type, count, and a four-byte value or offset.
constexpr size_t ifdEntrySize = 12;

// One IFD entry to write: its value's bytes, in place when they fit four, else after the IFDs.
struct Entry {
    uint16_t tag, type;
    uint32_t count;
    // Bytes already in big-endian order, since make writes an "MM" block; a SHORT is two bytes,
    // high first.
    std::vector<uint8_t> value;
};

void put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

void put32(std::vector<uint8_t>& out, uint32_t value)
{
    put16(out, uint16_t(value >> 16));
    put16(out, uint16_t(value));
}

// ASCII values carry their terminating zero, which the counts given in make include.
std::vector<uint8_t> ascii(const std::string& text)
{
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

std::vector<uint8_t> big32(uint32_t value)
{
    std::vector<uint8_t> bytes;
    put32(bytes, value);
    return bytes;
}

size_t ifdSize(const std::vector<Entry>& entries)
{
    // Count, entries and next-IFD link, plus each value longer than four bytes padded to even
    // length; three entries with one 20-byte value give 2 + 36 + 4 + 20 = 62.
    size_t size = 2 + entries.size() * ifdEntrySize + 4;
    for (auto& entry : entries)
        size += entry.value.size() > 4 ? entry.value.size() + entry.value.size() % 2 : 0;
    return size;
}

// The IFD at `offset` of the TIFF block (which `tiff` has reached), its long values right after
// it, word-aligned.
void writeIFD(std::vector<uint8_t>& tiff, const std::vector<Entry>& entries)
{
    uint32_t offset = uint32_t(tiff.size());
    // Long values start right after the entry table and the next-IFD link.
    uint32_t data = offset + 2 + uint32_t(entries.size() * ifdEntrySize) + 4;
    put16(tiff, uint16_t(entries.size()));
    for (auto& entry : entries) {
        put16(tiff, entry.tag);
        put16(tiff, entry.type);
        put32(tiff, entry.count);
        if (entry.value.size() > 4) {
            put32(tiff, data);
            // Odd lengths take one pad byte so the next value starts on a word boundary, as
            // ifdSize counts it.
            data += uint32_t(entry.value.size() + entry.value.size() % 2);
            continue;
        }
        auto value = entry.value;
        // A short value is padded on the right, so a big-endian SHORT fills the first two bytes of
        // the field.
        value.resize(4, 0);
        tiff.insert(tiff.end(), value.begin(), value.end());
    }
    put32(tiff, 0); // no further IFD
    // Writes the long values in entry order, the order their offsets were assigned above.
    for (auto& entry : entries) {
        if (entry.value.size() <= 4)
            continue;
        tiff.insert(tiff.end(), entry.value.begin(), entry.value.end());
        if (entry.value.size() % 2)
            tiff.push_back(0);
    }
}

struct LocalDate {
    std::string dateTime, offset;
};

LocalDate localDate(double secondsSince1970)
{
    std::time_t time = std::time_t(secondsSince1970);
    std::tm local {};
    // Converts in this machine's time zone; tm_gmtoff is that zone's offset east of UTC in
    // seconds.
    localtime_r(&time, &local);
    char dateTime[32];
    std::strftime(dateTime, sizeof dateTime, "%Y:%m:%d %H:%M:%S", &local);
    // Zones lie within a day of UTC.
    int minutes = int(std::clamp(std::labs(local.tm_gmtoff) / 60, 0L, 24L * 60));
    char offset[32];
    // An offset of -19800 seconds gives 330 minutes and "-05:30".
    std::snprintf(offset, sizeof offset, "%c%02d:%02d", local.tm_gmtoff < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return { dateTime, offset };
}

// Bounds-checked reads from the TIFF block in its declared byte order.
class TiffReader {
public:
    TiffReader(std::span<const uint8_t> bytes, bool bigEndian)
        : m_bytes(bytes)
        , m_bigEndian(bigEndian)
    {
    }

    std::optional<uint16_t> u16(uint64_t offset) const
    {
        if (offset > m_bytes.size() || m_bytes.size() - offset < 2)
            return std::nullopt;
        uint16_t a = m_bytes[offset], b = m_bytes[offset + 1];
        return uint16_t(m_bigEndian ? (a << 8) | b : (b << 8) | a);
    }

    std::optional<uint32_t> u32(uint64_t offset) const
    {
        auto high = u16(offset + (m_bigEndian ? 0 : 2));
        auto low = u16(offset + (m_bigEndian ? 2 : 0));
        if (!high || !low)
            return std::nullopt;
        return (uint32_t(*high) << 16) | *low;
    }

private:
    std::span<const uint8_t> m_bytes;
    bool m_bigEndian;
};

}

std::vector<uint8_t> ExifSegment::make(ImageOrientation orientation, std::optional<double> secondsSince1970)
{
    // IFD 0 always holds the orientation, as a SHORT with its high byte first.
    std::vector<Entry> ifd0 { { orientationTag, typeShort, 1, { 0, uint8_t(exifOrientation(orientation)) } } };
    std::vector<Entry> exif;
    if (secondsSince1970) {
        auto date = localDate(*secondsSince1970);
        ifd0.push_back({ dateTimeTag, typeASCII, uint32_t(date.dateTime.size() + 1), ascii(date.dateTime) });
        exif = {
            { exifVersionTag, typeUndefined, 4, { '0', '2', '3', '1' } },
            { dateTimeOriginalTag, typeASCII, uint32_t(date.dateTime.size() + 1), ascii(date.dateTime) },
            { offsetTimeOriginalTag, typeASCII, uint32_t(date.offset.size() + 1), ascii(date.offset) },
        };
        // The Exif IFD follows IFD 0 (entries in tag order, the pointer last).
        ifd0.push_back({ exifIFDTag, typeLong, 1, {} });
        // 8 bytes of TIFF header plus IFD 0 with all its entries and long values, known before any
        // byte is written; the pointer itself is a LONG kept inside its entry.
        ifd0.back().value = big32(uint32_t(8 + ifdSize(ifd0)));
    }
    std::vector<uint8_t> payload { 'E', 'x', 'i', 'f', 0, 0 };
    std::vector<uint8_t> tiff { 'M', 'M', 0, 42, 0, 0, 0, 8 }; // big-endian, IFD 0 right after the header
    writeIFD(tiff, ifd0);
    // Without a date there is no Exif IFD and IFD 0 holds only the orientation.
    if (!exif.empty())
        writeIFD(tiff, exif);
    payload.insert(payload.end(), tiff.begin(), tiff.end());
    return payload;
}

ExifSegment::Orientation ExifSegment::readOrientation(std::span<const uint8_t> payload)
{
    if (payload.size() < exifHeader.size() || !std::equal(exifHeader.begin(), exifHeader.end(), payload.begin()))
        return { Status::notExif };
    auto tiff = payload.subspan(exifHeader.size());
    if (tiff.size() < 8)
        return { Status::corrupt };
    bool bigEndian;
    if (tiff[0] == 'M' && tiff[1] == 'M')
        bigEndian = true;
    else if (tiff[0] == 'I' && tiff[1] == 'I')
        bigEndian = false;
    else
        return { Status::corrupt };
    TiffReader reader(tiff, bigEndian);
    if (reader.u16(2) != 42)
        return { Status::corrupt };

    // Offsets are 64-bit here so that a hostile count or offset cannot wrap around.
    uint64_t ifd = *reader.u32(4);
    // An IFD that leaves the block reads as corrupt; a count of 5 at offset 8 needs 8 + 2 + 60 =
    // 70 bytes.
    auto count = reader.u16(ifd);
    if (!count || ifd + 2 + uint64_t(*count) * ifdEntrySize > tiff.size())
        return { Status::corrupt };
    for (uint64_t entry = ifd + 2; entry < ifd + 2 + uint64_t(*count) * ifdEntrySize; entry += ifdEntrySize) {
        if (reader.u16(entry) != orientationTag)
            continue;
        // A SHORT fits in the entry's value field, so a valid tag never points elsewhere.
        if (reader.u16(entry + 2) != typeShort || reader.u32(entry + 4) != 1u)
            return { Status::valid };
        auto orientation = imageOrientationFromExif(*reader.u16(entry + 8));
        // A value imageOrientationFromExif does not know reads as up.
        return { Status::valid, orientation.value_or(ImageOrientation::up) };
    }
    // A well-formed IFD 0 without the tag.
    return { Status::valid };
}

namespace {

// The entries of the IFD at `ifd`, each entry's offset; nothing when the IFD leaves the block.
std::optional<std::vector<uint64_t>> entriesOf(const TiffReader& reader, uint64_t ifd, size_t size)
{
    auto count = reader.u16(ifd);
    if (!count || ifd + 2 + uint64_t(*count) * ifdEntrySize > size)
        return std::nullopt;
    std::vector<uint64_t> entries;
    for (uint64_t entry = ifd + 2; entry < ifd + 2 + uint64_t(*count) * ifdEntrySize; entry += ifdEntrySize)
        entries.push_back(entry);
    return entries;
}

// An ASCII entry's text without its terminator; nothing when it points outside the block.
std::optional<std::string> asciiOf(std::span<const uint8_t> tiff, const TiffReader& reader, uint64_t entry)
{
    auto count = reader.u32(entry + 4);
    // An entry of another type or with a zero count gives empty text, not corruption.
    if (reader.u16(entry + 2) != typeASCII || !count)
        return std::string();
    // A value of four bytes or fewer lies inside the entry; otherwise the entry holds its offset.
    uint64_t at = *count <= 4 ? entry + 8 : *reader.u32(entry + 8);
    // Written as a subtraction so that at + count cannot wrap.
    if (at > tiff.size() || tiff.size() - at < *count)
        return std::nullopt;
    std::string text(tiff.begin() + long(at), tiff.begin() + long(at + *count));
    // Cuts at the first zero, so padding after the text is dropped.
    return text.substr(0, text.find('\0'));
}

}

ExifSegment::Date ExifSegment::readDate(std::span<const uint8_t> payload)
{
    if (payload.size() < exifHeader.size() || !std::equal(exifHeader.begin(), exifHeader.end(), payload.begin()))
        return Date { Status::notExif, {}, {} };
    auto tiff = payload.subspan(exifHeader.size());
    if (tiff.size() < 8 || tiff[0] != tiff[1] || (tiff[0] != 'M' && tiff[0] != 'I'))
        return Date { Status::corrupt, {}, {} };
    TiffReader reader(tiff, tiff[0] == 'M');
    if (reader.u16(2) != 42)
        return Date { Status::corrupt, {}, {} };
    auto ifd0 = entriesOf(reader, *reader.u32(4), tiff.size());
    if (!ifd0)
        return Date { Status::corrupt, {}, {} };
    Date date { Status::valid, {}, {} };
    for (auto entry : *ifd0) {
        if (reader.u16(entry) != exifIFDTag)
            continue;
        // An Exif IFD pointer that is not a LONG, or whose IFD leaves the block, makes the whole
        // segment corrupt.
        auto exif = reader.u16(entry + 2) == typeLong ? entriesOf(reader, *reader.u32(entry + 8), tiff.size()) : std::nullopt;
        if (!exif)
            return Date { Status::corrupt, {}, {} };
        for (auto field : *exif) {
            auto tag = reader.u16(field);
            if (tag != dateTimeOriginalTag && tag != offsetTimeOriginalTag)
                continue;
            auto text = asciiOf(tiff, reader, field);
            if (!text)
                return Date { Status::corrupt, {}, {} };
            (tag == dateTimeOriginalTag ? date.dateTimeOriginal : date.offsetTimeOriginal) = *text;
        }
    }
    // Tags missing from the Exif IFD, or no Exif IFD at all, leave the strings empty with status
    // valid.
    return date;
}

}
