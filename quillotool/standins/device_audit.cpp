/*
 * Hands out one process-wide manager, built on the first instance() call, whose initialize() only
 * sets a flag.
 */
#include "quillotool/standins/device_audit.h"

namespace standin {

DeviceAuditManager& DeviceAuditManager::instance()
{
    static DeviceAuditManager manager;
    return manager;
}

void DeviceAuditManager::initialize()
{
    initialized_ = true;
}

} // namespace standin
