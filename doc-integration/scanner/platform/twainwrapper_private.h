/*
 * Keeps the state of one manager connection and its source, and declares the operations that work
 * on it. Calls to the manager pass through call(), and callSource() directs them at
 * sourceIdentity. The flags record how far the session has come; capability access, for instance,
 * requires both dsmEntry and sourceOpen.
 */
#pragma once

// The private state of TwainWrapper, shared by its three source files:
// twainwrapper.cpp (the manager, sources and the scan), twainwrapper_capabilities.cpp
// (capability containers and negotiation) and twainwrapper_transfers.cpp
// (source messages, cancellation and page transfers). Included by them only.

#include "doc-integration/scanner/platform/twain_interface.h"
#include "doc-integration/scanner/platform/twainwrapper.h"
#include "doc-integration/scanner/scanner_page_file.h"

#include <QAbstractNativeEventFilter>
#include <QEventLoop>
#include <QLibrary>
#include <QPointer>

#include <atomic>
#include <memory>

namespace doc::integration {

using namespace twain;

class TwainWrapper::Private : public QAbstractNativeEventFilter {
public:
    explicit Private(TwainWrapper* owner);

    ~Private() override = default;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // Without a loaded manager this reports TWRC_FAILURE instead of calling through a null
    // pointer. A null `destination` addresses the manager itself.
    TW_UINT16 call(TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 type, TW_UINT16 msg, TW_MEMREF data)
    {
        return dsmEntry != nullptr ? dsmEntry(&appIdentity, destination, group, type, msg, data) : TWRC_FAILURE;
    }

    TW_UINT16 callSource(TW_UINT32 group, TW_UINT16 type, TW_UINT16 msg, TW_MEMREF data)
    {
        return call(&sourceIdentity, group, type, msg, data);
    }

    void handleSourceMessage(TW_UINT16 message);
    // True when a cancellation just ended the scan.
    bool checkCancellation(bool log);
    void deferCancellation();
    void resetPendingTransfers();
    TW_UINT16 conditionCode();
    void transferImages();
    ScannerPageDescriptor assembleMemoryStrips(std::shared_ptr<ScannerEntranceReservation> reservation,
                                               const TW_IMAGEINFO& info, int dpi, TW_UINT16* returnCode,
                                               QString* error);
    void reportTransferCondition(TW_UINT16 code);

    TW_HANDLE allocHandle(TW_UINT32 bytes);
    void* lockHandle(TW_HANDLE handle);
    void unlockHandle(TW_HANDLE handle);
    void freeHandle(TW_HANDLE handle);
    TwainCapabilityValue getCapability(TW_UINT16 cap, TW_UINT16 message);
    bool isCapabilitySettable(TW_UINT16 cap);
    bool setCapability(TW_UINT16 cap, TW_UINT16 itemType, double value);
    bool setCapabilityVerified(TW_UINT16 cap, TW_UINT16 itemType, double value, double tolerance);
    bool setCapabilityChecked(TW_UINT16 cap, TW_UINT16 itemType, double value, double tolerance);
    void conditionMessage(TW_UINT16 cap);
    ScannerCapabilities readCapabilities();
    bool negotiateStandardParameters(const ScannerScanSettings& settings);
    bool feederReportsNoPaper(const ScannerScanSettings& settings);
    void closeOpenSource();

    // The loop is held by a QPointer, which turns null when the loop is destroyed, so a late
    // request to quit does nothing.
    void quitLoop()
    {
        if (!loop.isNull()) {
            loop->quit();
        }
    }
    // Without a flag the scan cannot be cancelled from outside. The flag is atomic and shared, so
    // another thread may set it.
    bool cancelRequested() const { return cancel && cancel->load(); }

    QLibrary library;
    DSMENTRYPROC dsmEntry = nullptr;
    TW_ENTRYPOINT entryPoints{};
    // When set, handle sizes are unknown and containers are decoded without size checks.
    bool memoryEntryPoints = false;
    TW_IDENTITY appIdentity{};
    TW_IDENTITY sourceIdentity{};
    bool dsmOpen = false;
    bool sourceOpen = false;
    bool sourceEnabled = false;
    int receivedPages = 0;
    int scanDpi = 300;
    qint64 lastPageEnd = 0;
    bool transferPending = false;
    bool stopRequested = false;
    bool cancelled = false;
    bool duplexScan = false;
    bool mateDeferred = false;
    std::shared_ptr<std::atomic<bool>> cancel;
    bool stepQueued = false;
    bool stepRunning = false;
    QString startError;
    // The last codes follow each failed capability call; the reported ones below are those behind
    // errorMessage and stay until the next negotiation.
    TW_UINT16 lastRc = 0;
    TW_UINT16 lastCc = 0;
    TW_UINT16 reportedRc = 0;
    TW_UINT16 reportedCc = 0;
    QString errorMessage;
    // Makes negotiation skip memory transfer and choose native.
    bool memoryTransferDisabled = false;
    TW_UINT16 transferMechanism = TWSX_NATIVE;
    // Nonzero only when negotiation settled on memory transfer.
    TW_UINT32 transferBufferBytes = 0;
    // Negotiation sets this to true only if the source confirms that flavor; an unreadable answer
    // gives false.
    bool vanilla = true;
    QPointer<QEventLoop> loop;
    // Not owning: the wrapper holds this object through a unique_ptr and so outlives it.
    TwainWrapper* owner;
};

} // namespace doc::integration
