#pragma once

namespace standin {

// Without a device-management binding there is nothing to synchronise.
class DeviceAuditManager
{
public:
    static DeviceAuditManager& instance();
    void initialize();

private:
    bool initialized_ = false;
};

} // namespace standin
