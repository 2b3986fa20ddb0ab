// A TWAIN data source manager with one duplex feeder source, for tests: it
// speaks DSM_Entry as the program's TWAIN layer defines it and announces
// each image through the native event filter, as a window-system message
// would reach an enabled source. Set up by environment variables:
//   QUILLO_FAKE_TWAIN_PAGES      pages in the feeder (default 6)
//   QUILLO_FAKE_TWAIN_MECHANISM  "memory" for buffered strips, else native DIBs
//   QUILLO_FAKE_TWAIN_DELAY_MS   time each transfer takes (default 0)
//   QUILLO_FAKE_TWAIN_JAM_AT     page number whose transfer jams (default none)
//   QUILLO_FAKE_TWAIN_CHATTER    "1": the driver prints to standard output, as
//                                some real drivers do
//   QUILLO_FAKE_TWAIN_HEADLESS   "0": the source cannot run without its own window
// Its capabilities: feeder (duplex, both sides), RGB/gray/line art, 100 to
// 600 dpi in steps of 50, a brightness range, inches; settable ones keep
// what was set.

#include "doc-integration/scanner/platform/twain_interface.h"

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <unistd.h>
#include <vector>

using namespace doc::integration::twain;

namespace {

// The number is shared by both ends of the announcement: postXferReady sends it through the event
// filter, and sourceCall looks for it when the event comes back with MSG_PROCESSEVENT.
constexpr std::uint32_t kXferReadyMessage = 0x8001;
constexpr int kWidth = 240;
constexpr int kHeight = 120;

// Values are kept as plain 32-bit numbers and turned into TWAIN's packed layout only in
// container(). The member order matters, because resetCapabilities fills these by position; an
// entry that leaves out the last value stays settable.
struct Capability {
    TW_UINT16 conType = TWON_ONEVALUE;
    TW_UINT16 itemType = TWTY_UINT16;
    std::vector<TW_UINT32> items; // enumeration items, or range min, max, step
    // The value itself, not its position in items; container() works out the index an enumeration
    // needs.
    TW_UINT32 current = 0;
    bool settable = true;
};

// All state of the fake lives in one object that is replaced when the manager is opened. delivered
// counts pages handed over, while remaining falls only when the caller ends a transfer or resets,
// so the two move at different moments.
struct Feeder {
    int pages = 6;
    int delivered = 0;
    int remaining = 0;
    bool memory = false;
    int delayMs = 0;
    int jamAt = 0;
    bool enabled = false;
    // Next row of a buffered page. Only DAT_IMAGEINFO sets it back to zero within a session, so
    // image info has to be requested before the strips of each page.
    int rowsSent = 0;
    // Keeps the code of the last failure that set it; a DAT_STATUS request reads it without
    // clearing it.
    TW_UINT16 condition = TWCC_SUCCESS;
    TW_NATIVE_MSG message{kXferReadyMessage, 0, 0};
    bool chatter = false;
    std::map<TW_UINT16, Capability> capabilities;
};

Feeder feeder;

// An unset or non-numeric variable gives the fallback, while an explicit 0 is kept as 0.
int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// Page n is filled with its own grey so tests can tell pages apart.
uchar pageShade(int page)
{
    // Page 1 gets 50 and page 6 gets 200. The cast wraps from page 8 on (260 becomes 4), but the
    // result is always even and so never equals the 255 used for ink.
    return static_cast<uchar>(20 + 30 * page);
}

// A few lines of "print" right of x = 40, so a page is not taken for a
// blank sheet; the left margin keeps the page's own grey.
void inkRow(uchar* row, int y, int bytesPerPixel)
{
    // Leaves eight lines, each four rows high and ten apart: rows 24 to 27, 34 to 37, and so on to
    // 94 to 97.
    if (y < 24 || y >= kHeight - 16 || (y - 24) % 10 >= 4) {
        return;
    }
    for (int x = 40; x < kWidth - 20; ++x) {
        // Breaks each line into words: out of every 30 pixels, 24 are inked and 6 left blank. The
        // first gap after x = 40 covers 54 to 59.
        if ((x / 6) % 5 != 4) {
            std::memset(row + x * bytesPerPixel, 255, static_cast<std::size_t>(bytesPerPixel));
        }
    }
}

// Announces once per enabling, not once per page; the caller learns of further pages from the
// DAT_PENDINGXFERS count. The zero timer lets the enabling call return before the event arrives,
// so an event loop must be running.
void postXferReady()
{
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        // The source may have been disabled between posting and running.
        if (!feeder.enabled) {
            return;
        }
        qintptr result = 0;
        // The filter receives a pointer, not a copy, so the message sits in the static feeder,
        // where its address stays valid.
        QAbstractEventDispatcher::instance()->filterNativeEvent(kNativeEventType, &feeder.message, &result);
    });
}

// Zeroing first leaves every field not named here at zero. strcpy does not check lengths, so the
// names must stay short enough for the identity's fixed arrays.
void fillIdentity(TW_IDENTITY* identity)
{
    std::memset(identity, 0, sizeof(*identity));
    identity->Id = 1;
    identity->ProtocolMajor = 2;
    identity->ProtocolMinor = 5;
    identity->SupportedGroups = DG_CONTROL | DG_IMAGE | DF_DS2;
    std::strcpy(identity->Manufacturer, "Quillo Test");
    std::strcpy(identity->ProductFamily, "Fake Feeder");
    std::strcpy(identity->ProductName, "Quillo Fake Duplex Scanner");
}

// Builds the table afresh, dropping anything set earlier. Each entry reads: container type, item
// type, items, current value, settable.
void resetCapabilities(bool headless, bool memory)
{
    auto& caps = feeder.capabilities;
    caps.clear();
    caps[CAP_UICONTROLLABLE] = {TWON_ONEVALUE, TWTY_BOOL, {}, headless ? 1u : 0u, false};
    caps[CAP_FEEDERENABLED] = {TWON_ENUMERATION, TWTY_BOOL, {1}, 1};
    caps[CAP_FEEDERLOADED] = {TWON_ONEVALUE, TWTY_BOOL, {}, 1, false};
    caps[CAP_AUTOFEED] = {TWON_ONEVALUE, TWTY_BOOL, {}, 1};
    caps[CAP_DUPLEX] = {TWON_ONEVALUE, TWTY_UINT16, {}, 1, false};
    caps[CAP_DUPLEXENABLED] = {TWON_ONEVALUE, TWTY_BOOL, {}, 1};
    caps[CAP_CAMERASIDE] = {TWON_ENUMERATION, TWTY_UINT16, {TWCS_BOTH, TWCS_TOP, TWCS_BOTTOM}, TWCS_BOTH};
    caps[CAP_INDICATORS] = {TWON_ONEVALUE, TWTY_BOOL, {}, 1};
    // Read as a signed 16-bit number this is -1, TWAIN's way of asking for all pages. The number
    // of pages delivered comes from feeder.pages, not from here.
    caps[CAP_XFERCOUNT] = {TWON_ONEVALUE, TWTY_INT16, {}, 0xffff};
    caps[ICAP_PIXELTYPE] = {TWON_ENUMERATION, TWTY_UINT16, {TWPT_BW, TWPT_GRAY, TWPT_RGB}, TWPT_RGB};
    caps[ICAP_BITDEPTH] = {TWON_ENUMERATION, TWTY_UINT16, {1, 8}, 8};
    caps[ICAP_UNITS] = {TWON_ONEVALUE, TWTY_UINT16, {}, TWUN_INCHES};
    caps[ICAP_XRESOLUTION] = {TWON_RANGE, TWTY_FIX32, {100, 600, 50}, 300};
    caps[ICAP_YRESOLUTION] = {TWON_RANGE, TWTY_FIX32, {100, 600, 50}, 300};
    // The minimum is negative, so it is cut to 16 bits: -1000 becomes 0xfc18, which reads as -1000
    // again in the signed whole part of a TW_FIX32.
    caps[ICAP_BRIGHTNESS] = {TWON_RANGE, TWTY_FIX32, {static_cast<TW_UINT32>(0xffff & -1000), 1000, 10}, 0};
    caps[ICAP_PIXELFLAVOR] = {TWON_ONEVALUE, TWTY_UINT16, {}, TWPF_CHOCOLATE, false};
    caps[ICAP_COMPRESSION] = {TWON_ONEVALUE, TWTY_UINT16, {}, TWCP_NONE};
    caps[ICAP_PLANARCHUNKY] = {TWON_ONEVALUE, TWTY_UINT16, {}, TWPC_CHUNKY};
    caps[ICAP_BITORDER] = {TWON_ONEVALUE, TWTY_UINT16, {}, TWBO_MSBFIRST};
    // Memory transfer is only added to the choices; native stays current either way, so a caller
    // wanting strips must find it in the list and select it.
    if (memory) {
        caps[ICAP_XFERMECH] = {TWON_ENUMERATION, TWTY_UINT16, {TWSX_NATIVE, TWSX_MEMORY}, TWSX_NATIVE};
    } else {
        caps[ICAP_XFERMECH] = {TWON_ENUMERATION, TWTY_UINT16, {TWSX_NATIVE}, TWSX_NATIVE};
    }
}

// Fixed 16.16 numbers are stored whole; the fraction is not needed here.
TW_UINT32 itemFor(const Capability& cap, TW_UINT32 value)
{
    // TW_FIX32 has its whole part in the low 16 bits and its fraction in the high ones on a
    // little-endian machine, so masking gives 300 as 300 with a zero fraction.
    return cap.itemType == TWTY_FIX32 ? (value & 0xffff) : value;
}

// Writes the packed TWAIN containers by byte offset: a 2-byte item type, then 4-byte fields that
// are therefore unaligned and need memcpy. One value takes 2 + 4 bytes, a range 2 + 5 * 4, an
// enumeration 14 plus its items; the three pixel types make 20 bytes. No reference to the handle
// is kept here, so it belongs to the caller. current is a parameter because MSG_QUERYSUPPORT
// passes flag bits instead of a setting.
TW_HANDLE container(TW_UINT16 conType, const Capability& cap, TW_UINT32 current)
{
    const std::size_t width = cap.itemType == TWTY_FIX32 ? 4 : 2;
    const std::size_t size = conType == TWON_ONEVALUE ? 6
                             : conType == TWON_RANGE  ? 22
                                                      : 14 + width * cap.items.size();
    TW_HANDLE handle = globalAlloc(size);
    auto* bytes = static_cast<uchar*>(globalLock(handle));
    std::memset(bytes, 0, size);
    std::memcpy(bytes, &cap.itemType, 2);
    const auto put = [bytes](std::size_t at, TW_UINT32 value) { std::memcpy(bytes + at, &value, 4); };
    if (conType == TWON_ONEVALUE) {
        put(2, itemFor(cap, current));
    } else if (conType == TWON_RANGE) {
        for (std::size_t i = 0; i < 3; ++i) {
            put(2 + 4 * i, itemFor(cap, cap.items[i]));
        }
        // A range ends with its default and then its current value; both get the current one.
        put(14, itemFor(cap, current));
        put(18, itemFor(cap, current));
    } else {
        put(2, static_cast<TW_UINT32>(cap.items.size()));
        // Enumerations give the current item as an index: with RGB current, the list BW, gray, RGB
        // yields 2. A value not in the list yields 0. The default index at offset 10 stays 0 from
        // the memset.
        const auto at = std::find(cap.items.begin(), cap.items.end(), current);
        put(6, static_cast<TW_UINT32>(at == cap.items.end() ? 0 : at - cap.items.begin()));
        for (std::size_t i = 0; i < cap.items.size(); ++i) {
            const TW_UINT32 item = itemFor(cap, cap.items[i]);
            std::memcpy(bytes + 14 + width * i, &item, width);
        }
    }
    return handle;
}

TW_UINT16 capabilityCall(TW_UINT16 message, TW_CAPABILITY* request)
{
    const auto found = feeder.capabilities.find(request->Cap);
    if (found == feeder.capabilities.end()) {
        feeder.condition = TWCC_CAPUNSUPPORTED;
        return TWRC_FAILURE;
    }
    // A reference, so that MSG_SET changes the stored entry and later reads return the new value.
    Capability& cap = found->second;
    switch (message) {
    case MSG_GET:
        request->ConType = cap.conType;
        request->hContainer = container(cap.conType, cap, cap.current);
        return TWRC_SUCCESS;
    // The current value goes out as a single value even for ranges and enumerations, unlike
    // MSG_GET, which sends the full list or limits.
    case MSG_GETCURRENT:
        request->ConType = TWON_ONEVALUE;
        request->hContainer = container(TWON_ONEVALUE, cap, cap.current);
        return TWRC_SUCCESS;
    case MSG_QUERYSUPPORT: {
        Capability support{TWON_ONEVALUE, TWTY_INT32, {}, 0};
        const TW_UINT32 bits = TWQC_GET | TWQC_GETCURRENT | (cap.settable ? TWQC_SET : 0);
        request->ConType = TWON_ONEVALUE;
        request->hContainer = container(TWON_ONEVALUE, support, bits);
        return TWRC_SUCCESS;
    }
    case MSG_SET: {
        if (!cap.settable) {
            feeder.condition = TWCC_CAPBADOPERATION;
            return TWRC_FAILURE;
        }
        TW_UINT32 item = 0;
        // Expects a one-value container: the value is the four bytes after the 2-byte item type.
        // For TW_FIX32 the fraction is then dropped, so 300.5 is kept as 300.
        std::memcpy(&item, static_cast<uchar*>(globalLock(request->hContainer)) + 2, 4);
        cap.current = cap.itemType == TWTY_FIX32 ? (item & 0xffff) : item;
        return TWRC_SUCCESS;
    }
    default:
        return TWRC_FAILURE;
    }
}

// Returns a 40-byte header with the pixels straight after it, since 24-bit DIBs need no palette.
// The caller takes over the handle.
TW_HANDLE makeDib(int page)
{
    // DIB rows are padded to a multiple of four bytes. At 240 pixels a row is 720 bytes, which
    // needs no padding, but another width might.
    const int stride = (kWidth * 24 + 31) / 32 * 4;
    const std::size_t size = 40 + static_cast<std::size_t>(stride) * kHeight;
    TW_HANDLE handle = globalAlloc(size);
    auto* bytes = static_cast<uchar*>(globalLock(handle));
    TW_BITMAPINFOHEADER header{};
    header.biSize = 40;
    header.biWidth = kWidth;
    header.biHeight = kHeight;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    std::memcpy(bytes, &header, sizeof(header));
    std::memset(bytes + 40, pageShade(page), static_cast<std::size_t>(stride) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        // Picture row 0 goes into the last stored row, at offset 119 * 720 after the header.
        inkRow(bytes + 40 + static_cast<std::size_t>(stride) * (kHeight - 1 - y), y, 3);
    }
    // A red bar along the top row of the picture: the last row stored, as
    // the DIB runs bottom-up.
    uchar* top = bytes + 40 + static_cast<std::size_t>(stride) * (kHeight - 1);
    for (int x = 0; x < kWidth; ++x) {
        // DIB pixels are stored blue, green, red, so 255 in the third byte is red.
        top[x * 3] = 0;
        top[x * 3 + 1] = 0;
        top[x * 3 + 2] = 255;
    }
    return handle;
}

// Runs once before each page. With a jam at page 3 it fails while delivered is 2; as a jam does
// not advance delivered, trying again jams again until the source is re-enabled. The delay blocks
// the calling thread.
TW_UINT16 transferStarts()
{
    if (feeder.delayMs > 0) {
        QThread::msleep(static_cast<unsigned long>(feeder.delayMs));
    }
    if (feeder.jamAt > 0 && feeder.delivered + 1 == feeder.jamAt) {
        feeder.condition = TWCC_PAPERJAM;
        return TWRC_FAILURE;
    }
    return TWRC_SUCCESS;
}

// Serves every request addressed to the source. Combinations not handled below fall through to
// success.
TW_UINT16 sourceCall(TW_UINT32 group, TW_UINT16 type, TW_UINT16 message, TW_MEMREF data)
{
    // Event requests are left out because they may come for every message the application sees.
    if (feeder.chatter && type != DAT_EVENT) {
        // Both the buffered and the raw way a driver might print.
        std::printf("fake driver: request %u/%u\n", unsigned(type), unsigned(message));
        std::fflush(stdout);
        // Shaped like a JSON result line, so a program reading such lines from standard output
        // could take it for a real one. The flush above keeps the two outputs in order, and the
        // length leaves off the closing zero.
        static const char raw[] = "{\"version\":2,\"type\":\"completed\",\"pageCount\":0,\"canceled\":false}\n";
        [[maybe_unused]] const auto written = ::write(1, raw, sizeof(raw) - 1);
    }
    if (group == DG_CONTROL && type == DAT_CAPABILITY) {
        return capabilityCall(message, static_cast<TW_CAPABILITY*>(data));
    }
    if (group == DG_CONTROL && type == DAT_EVENT && message == MSG_PROCESSEVENT) {
        auto* event = static_cast<TW_EVENT*>(data);
        const auto* native = static_cast<const TW_NATIVE_MSG*>(event->pEvent);
        // Claimed only while pages remain; any other event is returned as not ours, for the
        // application to handle itself.
        if (native != nullptr && native->message == kXferReadyMessage && feeder.remaining > 0) {
            event->TWMessage = MSG_XFERREADY;
            return TWRC_DSEVENT;
        }
        return TWRC_NOTDSEVENT;
    }
    if (group == DG_CONTROL && type == DAT_SETUPMEMXFER) {
        if (!feeder.memory) {
            return TWRC_FAILURE;
        }
        auto* setup = static_cast<TW_SETUPMEMXFER*>(data);
        // The smallest buffer holds one row of 720 bytes, the preferred one 16 rows, or 11520
        // bytes.
        setup->MinBufSize = kWidth * 3;
        setup->MaxBufSize = 65536;
        setup->Preferred = kWidth * 3 * 16;
        return TWRC_SUCCESS;
    }
    if (group == DG_CONTROL && type == DAT_USERINTERFACE) {
        // Any message other than MSG_ENABLEDS disables the source. Each enabling refills the
        // feeder and starts again at page 1.
        feeder.enabled = message == MSG_ENABLEDS;
        if (feeder.enabled) {
            feeder.remaining = feeder.pages;
            feeder.delivered = 0;
            postXferReady();
        }
        return TWRC_SUCCESS;
    }
    if (group == DG_CONTROL && type == DAT_STATUS) {
        static_cast<TW_STATUS*>(data)->ConditionCode = feeder.condition;
        return TWRC_SUCCESS;
    }
    if (group == DG_CONTROL && type == DAT_PENDINGXFERS) {
        auto* pending = static_cast<TW_PENDINGXFERS*>(data);
        // A reset discards the remaining pages, ending a transfer takes one off, and other
        // messages just report. A count of 0 tells the caller that no page is left.
        if (message == MSG_RESET) {
            feeder.remaining = 0;
        } else if (message == MSG_ENDXFER) {
            feeder.remaining = std::max(0, feeder.remaining - 1);
        }
        pending->Count = static_cast<TW_UINT16>(feeder.remaining);
        return TWRC_SUCCESS;
    }
    if (group == DG_IMAGE && type == DAT_IMAGEINFO) {
        auto* info = static_cast<TW_IMAGEINFO*>(data);
        std::memset(info, 0, sizeof(*info));
        // The resolution follows the setting, but the pixel size and RGB format stay fixed,
        // matching what both transfer paths produce.
        const auto dpi = static_cast<TW_INT16>(feeder.capabilities[ICAP_XRESOLUTION].current);
        info->XResolution = {dpi, 0};
        info->YResolution = {dpi, 0};
        info->ImageWidth = kWidth;
        info->ImageLength = kHeight;
        info->SamplesPerPixel = 3;
        info->BitsPerPixel = 24;
        info->PixelType = TWPT_RGB;
        info->Compression = TWCP_NONE;
        feeder.rowsSent = 0;
        return TWRC_SUCCESS;
    }
    if (group == DG_IMAGE && type == DAT_IMAGENATIVEXFER) {
        // The page counter goes up only after this check, and before the DIB is made, so the first
        // page is number 1.
        if (transferStarts() != TWRC_SUCCESS) {
            return TWRC_FAILURE;
        }
        *static_cast<TW_HANDLE*>(data) = makeDib(++feeder.delivered);
        return TWRC_XFERDONE;
    }
    if (group == DG_IMAGE && type == DAT_IMAGEMEMXFER) {
        // Delay and jam apply at the first strip only, so a page costs one delay however many
        // strips it takes.
        if (feeder.rowsSent == 0 && transferStarts() != TWRC_SUCCESS) {
            return TWRC_FAILURE;
        }
        auto* transfer = static_cast<TW_IMAGEMEMXFER*>(data);
        const TW_UINT32 rowBytes = kWidth * 3;
        // Only whole rows are sent. With an 11520-byte buffer the page goes out as seven strips of
        // 16 rows and a last one of 8. A buffer under 720 bytes would get no rows and never finish
        // the page.
        const TW_UINT32 rows = std::min<TW_UINT32>(transfer->Memory.Length / rowBytes, kHeight - feeder.rowsSent);
        transfer->Compression = TWCP_NONE;
        transfer->BytesPerRow = rowBytes;
        transfer->Columns = kWidth;
        transfer->Rows = rows;
        transfer->XOffset = 0;
        transfer->YOffset = static_cast<TW_UINT32>(feeder.rowsSent);
        transfer->BytesWritten = rows * rowBytes;
        auto* memory = static_cast<uchar*>(transfer->Memory.TheMem);
        // delivered rises only after the last strip, so the page in progress is delivered + 1,
        // giving the same grey as the native path. Rows run top-down here, unlike in the DIB.
        std::memset(memory, pageShade(feeder.delivered + 1), rows * rowBytes);
        for (TW_UINT32 r = 0; r < rows; ++r) {
            inkRow(memory + r * rowBytes, feeder.rowsSent + static_cast<int>(r), 3);
        }
        feeder.rowsSent += static_cast<int>(rows);
        // Earlier strips return TWRC_SUCCESS, meaning more follows; TWRC_XFERDONE marks the last
        // one.
        if (feeder.rowsSent >= kHeight) {
            ++feeder.delivered;
            return TWRC_XFERDONE;
        }
        return TWRC_SUCCESS;
    }
    return TWRC_SUCCESS;
}

// Draws on the same globalAlloc as the containers and DIBs, so the globalFree handed out in
// DAT_ENTRYPOINT fits blocks from either side.
TW_HANDLE memAllocate(TW_UINT32 size)
{
    return globalAlloc(size);
}

} // namespace

// A null destination addresses the manager, any other the source. MSG_OPENDSM must come first, as
// it alone fills the capability table. C linkage keeps the exported name plain, so it can be
// looked up as DSM_Entry.
extern "C" Q_DECL_EXPORT TW_UINT16 DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 group,
                                             TW_UINT16 type, TW_UINT16 message, TW_MEMREF data)
{
    if (destination != nullptr) {
        return sourceCall(group, type, message, data);
    }
    if (type == DAT_PARENT) {
        if (message == MSG_OPENDSM) {
            if (origin != nullptr) {
                // Tells the application that this manager offers its memory functions through
                // DAT_ENTRYPOINT.
                origin->SupportedGroups |= DF_DSM2;
            }
            // Clears everything from an earlier session before the environment is read again, so a
            // test can change the variables between two openings in one process.
            feeder = Feeder();
            feeder.pages = envInt("QUILLO_FAKE_TWAIN_PAGES", 6);
            feeder.memory = qgetenv("QUILLO_FAKE_TWAIN_MECHANISM") == "memory";
            feeder.delayMs = envInt("QUILLO_FAKE_TWAIN_DELAY_MS", 0);
            feeder.jamAt = envInt("QUILLO_FAKE_TWAIN_JAM_AT", 0);
            feeder.chatter = qgetenv("QUILLO_FAKE_TWAIN_CHATTER") == "1";
            // Only an exact "0" turns this off; an unset variable counts as headless.
            resetCapabilities(qgetenv("QUILLO_FAKE_TWAIN_HEADLESS") != "0", feeder.memory);
        }
        return TWRC_SUCCESS;
    }
    if (type == DAT_ENTRYPOINT) {
        auto* entry = static_cast<TW_ENTRYPOINT*>(data);
        entry->DSM_MemAllocate = memAllocate;
        entry->DSM_MemFree = globalFree;
        entry->DSM_MemLock = globalLock;
        entry->DSM_MemUnlock = globalUnlock;
        return TWRC_SUCCESS;
    }
    if (type == DAT_IDENTITY) {
        auto* identity = static_cast<TW_IDENTITY*>(data);
        // The list holds one source: the first request describes it and the next one ends the
        // list. Other messages, such as opening or closing the source, succeed and leave the
        // identity as it was.
        switch (message) {
        case MSG_GETFIRST:
            fillIdentity(identity);
            return TWRC_SUCCESS;
        case MSG_GETNEXT:
            return TWRC_ENDOFLIST;
        default:
            return TWRC_SUCCESS;
        }
    }
    return TWRC_SUCCESS;
}
