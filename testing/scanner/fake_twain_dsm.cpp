// A TWAIN data source manager with one duplex feeder source, for tests: it
// speaks DSM_Entry as the program's TWAIN layer defines it and announces
// each image through the native event filter, as a window-system message
// would reach an enabled source. Set up by environment variables:
//   QUILLO_FAKE_TWAIN_PAGES      pages in the feeder (default 6)
//   QUILLO_FAKE_TWAIN_MECHANISM  "memory" for buffered strips, else native DIBs
//   QUILLO_FAKE_TWAIN_DELAY_MS   time each transfer takes (default 0)
//   QUILLO_FAKE_TWAIN_JAM_AT     page number whose transfer jams (default none)

#include "doc-integration/scanner/platform/twain_interface.h"

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstring>

using namespace doc::integration::twain;

namespace {

constexpr std::uint32_t kXferReadyMessage = 0x8001;
constexpr int kWidth = 240;
constexpr int kHeight = 120;

struct Feeder {
    int pages = 6;
    int delivered = 0;
    int remaining = 0;
    bool memory = false;
    int delayMs = 0;
    int jamAt = 0;
    bool enabled = false;
    int rowsSent = 0;
    TW_UINT16 condition = TWCC_SUCCESS;
    TW_NATIVE_MSG message{kXferReadyMessage, 0, 0};
};

Feeder feeder;

int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// Page n is filled with its own grey so tests can tell pages apart.
uchar pageShade(int page)
{
    return static_cast<uchar>(20 + 30 * page);
}

void postXferReady()
{
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        if (!feeder.enabled) {
            return;
        }
        qintptr result = 0;
        QAbstractEventDispatcher::instance()->filterNativeEvent(kNativeEventType, &feeder.message, &result);
    });
}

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

TW_HANDLE makeDib(int page)
{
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
    // A red bar along the top row of the picture: the last row stored, as
    // the DIB runs bottom-up.
    uchar* top = bytes + 40 + static_cast<std::size_t>(stride) * (kHeight - 1);
    for (int x = 0; x < kWidth; ++x) {
        top[x * 3] = 0;
        top[x * 3 + 1] = 0;
        top[x * 3 + 2] = 255;
    }
    return handle;
}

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

TW_UINT16 sourceCall(TW_UINT32 group, TW_UINT16 type, TW_UINT16 message, TW_MEMREF data)
{
    if (group == DG_CONTROL && type == DAT_EVENT && message == MSG_PROCESSEVENT) {
        auto* event = static_cast<TW_EVENT*>(data);
        const auto* native = static_cast<const TW_NATIVE_MSG*>(event->pEvent);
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
        setup->MinBufSize = kWidth * 3;
        setup->MaxBufSize = 65536;
        setup->Preferred = kWidth * 3 * 16;
        return TWRC_SUCCESS;
    }
    if (group == DG_CONTROL && type == DAT_USERINTERFACE) {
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
        info->XResolution = {300, 0};
        info->YResolution = {300, 0};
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
        if (transferStarts() != TWRC_SUCCESS) {
            return TWRC_FAILURE;
        }
        *static_cast<TW_HANDLE*>(data) = makeDib(++feeder.delivered);
        return TWRC_XFERDONE;
    }
    if (group == DG_IMAGE && type == DAT_IMAGEMEMXFER) {
        if (feeder.rowsSent == 0 && transferStarts() != TWRC_SUCCESS) {
            return TWRC_FAILURE;
        }
        auto* transfer = static_cast<TW_IMAGEMEMXFER*>(data);
        const TW_UINT32 rowBytes = kWidth * 3;
        const TW_UINT32 rows = std::min<TW_UINT32>(transfer->Memory.Length / rowBytes, kHeight - feeder.rowsSent);
        transfer->Compression = TWCP_NONE;
        transfer->BytesPerRow = rowBytes;
        transfer->Columns = kWidth;
        transfer->Rows = rows;
        transfer->XOffset = 0;
        transfer->YOffset = static_cast<TW_UINT32>(feeder.rowsSent);
        transfer->BytesWritten = rows * rowBytes;
        std::memset(transfer->Memory.TheMem, pageShade(feeder.delivered + 1), rows * rowBytes);
        feeder.rowsSent += static_cast<int>(rows);
        if (feeder.rowsSent >= kHeight) {
            ++feeder.delivered;
            return TWRC_XFERDONE;
        }
        return TWRC_SUCCESS;
    }
    return TWRC_SUCCESS;
}

TW_HANDLE memAllocate(TW_UINT32 size)
{
    return globalAlloc(size);
}

} // namespace

extern "C" Q_DECL_EXPORT TW_UINT16 DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 group,
                                             TW_UINT16 type, TW_UINT16 message, TW_MEMREF data)
{
    Q_UNUSED(origin);
    if (destination != nullptr) {
        return sourceCall(group, type, message, data);
    }
    if (type == DAT_PARENT) {
        if (message == MSG_OPENDSM) {
            feeder = Feeder();
            feeder.pages = envInt("QUILLO_FAKE_TWAIN_PAGES", 6);
            feeder.memory = qgetenv("QUILLO_FAKE_TWAIN_MECHANISM") == "memory";
            feeder.delayMs = envInt("QUILLO_FAKE_TWAIN_DELAY_MS", 0);
            feeder.jamAt = envInt("QUILLO_FAKE_TWAIN_JAM_AT", 0);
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
