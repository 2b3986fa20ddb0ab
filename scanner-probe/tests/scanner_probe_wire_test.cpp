/*
 * Checks the probe's wire format and its neighbours without starting the probe. Replies are
 * encoded and read back with the client's parser, events are written to a real file to measure the
 * line limit, and the cancel reader is fed input in pieces. The last two tests cover how TWAIN
 * capability items, containers and resolution lists are turned into plain values.
 */
#include "doc-integration/scanner/platform/twainwrapper.h"
#include "doc-integration/scanner/platform/twain_interface.h"
#include "scanner-probe/scanner_probe_channel.h"
#include "scanner-probe/scanner_probe_wire.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace {

using namespace doc::integration;
using namespace doc::probe;

TEST(ScannerProbeWire, RepliesRoundTripThroughTheClientsReader)
{
    ScannerProbeReply reply;
    reply.operation = WiaCapabilities;
    reply.error = QStringLiteral("scanner backend did not complete the requested operation");
    reply.nativeErrorCode = 0x80210005u;
    reply.capabilities.colorModes = {QStringLiteral("Color"), QStringLiteral("Gray")};
    reply.capabilities.dpiValues = {150, 300};
    const QByteArray bytes = encodeProbeReply(reply);
    // Checked as text as well as after parsing: a code with its top bit set must come out as eight
    // hex digits, not as a negative number.
    EXPECT_TRUE(bytes.contains("\"nativeErrorCode\":\"0x80210005\""));
    EXPECT_TRUE(bytes.contains("\"devices\":[]"));
    ScannerProbeReply read;
    QString error;
    ASSERT_TRUE(parseScannerProbeReply(bytes, WiaCapabilities, &read, &error)) << error.toStdString();
    EXPECT_EQ(read.nativeErrorCode, 0x80210005u);
    EXPECT_EQ(read.error, reply.error);
    EXPECT_EQ(read.capabilities.dpiValues, reply.capabilities.dpiValues);
    EXPECT_FALSE(read.ok);

    // A listing carries a complete, empty capabilities object.
    reply = ScannerProbeReply();
    reply.operation = TwainEnumerate;
    reply.ok = true;
    reply.devices.append({QStringLiteral("twain"), QStringLiteral("A"), QStringLiteral("A"), QString(), QString()});
    const QByteArray listing = encodeProbeReply(reply);
    EXPECT_TRUE(listing.contains("\"nativeErrorCode\":\"0x00000000\""));
    EXPECT_TRUE(listing.contains("\"sources\":[]"));
    ASSERT_TRUE(parseScannerProbeReply(listing, TwainEnumerate, &read, &error)) << error.toStdString();
}

TEST(ScannerProbeWire, EventLinesKeepTheirCapAndRefuseWhatCannotBeDescribed)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    // The channel writes to a C stream, so the file is opened a second time by name. Binary mode
    // keeps the line feed at one byte on Windows too, which the size check relies on.
    std::FILE* stream = std::fopen(QFile::encodeName(file.fileName()).constData(), "wb");
    ASSERT_NE(stream, nullptr);

    TwainScanEvent status;
    status.type = TwainScanEventType::Status;
    status.phase = QStringLiteral("   ");
    EXPECT_FALSE(writeScanEvent(status, stream));
    TwainScanEvent page;
    page.type = TwainScanEventType::Page;
    EXPECT_FALSE(writeScanEvent(page, stream));

    // An error event padded to an encoding of exactly 131,071 bytes is the
    // longest line the channel takes.
    TwainScanEvent error;
    error.type = TwainScanEventType::Error;
    // The size of the event with an empty message, 39 bytes. Each x adds exactly one byte because
    // it needs no escaping, so 131,032 of them give 131,071.
    const qsizetype frame = encodeScanEvent(error).size();
    error.error = QString(kMaxScanEventLineBytes - 1 - frame, QLatin1Char('x'));
    ASSERT_EQ(encodeScanEvent(error).size(), kMaxScanEventLineBytes - 1);
    EXPECT_TRUE(writeScanEvent(error, stream));
    error.error.append(QLatin1Char('x'));
    EXPECT_FALSE(writeScanEvent(error, stream));
    // Closing flushes the stream, so it must come before the size is read. The file then holds
    // just the one accepted line; the refused events left no bytes behind.
    std::fclose(stream);
    EXPECT_EQ(QFileInfo(file.fileName()).size(), kMaxScanEventLineBytes);
}

TEST(ScannerProbeWire, OnlyAWholeCancelLineCancels)
{
    // The long row has no line feed before its cancel, yet must cancel: the reader has to drop an
    // overlong unfinished line. Without a final line feed, a lone cancel does nothing.
    const struct {
        QList<QByteArray> chunks;
        bool cancels;
    } rows[] = {
        {{"cancel\n"}, true},
        {{"cancel\r\n"}, true},
        {{" \tcancel  \n"}, true},
        {{"can", "cel\n"}, true},
        {{QByteArray(1100, 'a'), "cancel\n"}, true},
        {{"Cancel\n"}, false},
        {{"cancelled\n"}, false},
        {{"cancel"}, false},
        {{"stop\n", "later\n"}, false},
    };
    for (const auto& row : rows) {
        CancelLineReader reader;
        bool cancelled = false;
        for (const QByteArray& chunk : row.chunks) {
            // feed stands first so that it runs for each chunk; the other way round, || would skip
            // it after a hit.
            cancelled = reader.feed(chunk.constData(), chunk.size()) || cancelled;
        }
        EXPECT_EQ(cancelled, row.cancels) << row.chunks.join("|").left(40).toStdString();
    }
}

TEST(TwainCapabilityValues, ItemsDecodeAndEncodeAsTheStandardPacksThem)
{
    using namespace doc::integration::twain;
    // The low half is the signed whole part and the high half a fraction of 65536: -1 + 32768 /
    // 65536 = -0.5.
    EXPECT_DOUBLE_EQ(twainItemToDouble(TWTY_FIX32, (0x8000u << 16) | 0xffffu), -0.5);
    EXPECT_DOUBLE_EQ(twainItemToDouble(TWTY_INT16, 0xfffe), -2);
    EXPECT_DOUBLE_EQ(twainItemToDouble(TWTY_UINT8, 0x1ff), 255);
    EXPECT_EQ(twainEncodeItem(TWTY_FIX32, 1.5), (32768u << 16) | 1u);
    // The fraction is not negative, so -1.25 is stored as -2 plus 0.75, with 0.75 * 65536 = 49152.
    EXPECT_EQ(twainEncodeItem(TWTY_FIX32, -1.25), (49152u << 16) | 0xfffeu);
    EXPECT_EQ(twainEncodeItem(TWTY_INT16, -1), 0xffffffffu);
    // A negative value for an unsigned type becomes 0 rather than wrapping round.
    EXPECT_EQ(twainEncodeItem(TWTY_UINT32, -5), 0u);

    // An enumeration that announces more items than its block holds.
    uchar enumeration[14 + 4] = {TWTY_UINT16, 0, 3, 0, 0, 0};
    // Three 16-bit items need six bytes, but only four follow the 14-byte header; two items fit
    // exactly.
    EXPECT_FALSE(twainDecodeContainer(TWON_ENUMERATION, enumeration, sizeof(enumeration)).ok);
    enumeration[2] = 2;
    EXPECT_TRUE(twainDecodeContainer(TWON_ENUMERATION, enumeration, sizeof(enumeration)).ok);
    uchar huge[14] = {TWTY_UINT16, 0, 0x88, 0x13, 0, 0};
    EXPECT_FALSE(twainDecodeContainer(TWON_ENUMERATION, huge, 0).ok);
}

TEST(TwainCapabilityValues, ResolutionListsFromRangesAndLists)
{
    const auto range = [](double low, double high, double step, double current, double fallback) {
        TwainCapabilityValue value;
        value.ok = value.isRange = true;
        value.minValue = low;
        value.maxValue = high;
        value.stepSize = step;
        value.currentValue = current;
        value.defaultValue = fallback;
        return value;
    };
    TwainCapabilityValue list;
    list.ok = true;
    list.values = {72, 150, 300, 300, 9600};
    // In the second row 333 is listed because it is the current value, although it is off the step
    // of 50. In the last, the double 300 is merged and 9600 dropped.
    const struct {
        TwainCapabilityValue value;
        QList<int> dpis;
    } rows[] = {
        {range(50, 1200, 1, 300, 300), {75, 100, 150, 200, 300, 400, 600, 1200}},
        {range(100, 600, 50, 333, 300), {100, 150, 200, 300, 333, 400, 600}},
        {list, {72, 150, 300}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(twainResolutionValues(row.value), row.dpis);
    }
}

} // namespace
