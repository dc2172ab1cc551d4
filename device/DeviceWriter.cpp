/*
 * Runs one device write through the steps of a DeviceWriter. RunDeviceWrite takes the device lock,
 * then calls ReadIdentity, BuildImage, Write and the identity write in that order, stopping at the
 * first failure. The default Write hands the image to TransferImage. TransferImage wraps the
 * channel and handle in a ChannelTarget, so WriteRegisterImage sends the runs through WriteBlock
 * and the save through SaveConfig on that one handle. Register-layer results are translated into
 * ApplyResult values here.
 */
#include "device/DeviceWriter.h"

#include "platform/win/Debug.h"

namespace {

// The command channel as the target of a transfer to one device.
class ChannelTarget : public RegisterTarget {
public:
    // Keeps a reference to the channel, so the target must not outlive it; the stack object in
    // TransferImage meets this.
    ChannelTarget(FindDev& channel, hid::Handle handle) : channel_(channel), handle_(handle) {}

    bool WriteRun(std::uint16_t address, const std::uint8_t* data, int length) override {
        return static_cast<bool>(channel_.WriteBlock(handle_, address, data, length));
    }
    // This uses the handle overload of SaveConfig, not the g_hDevWr one, so the save reaches the
    // device the runs went to.
    bool Save() override { return static_cast<bool>(channel_.SaveConfig(handle_)); }

private:
    FindDev& channel_;
    hid::Handle handle_;
};

} // namespace

ApplyResult DeviceWriter::Write(FindDev& channel, hid::Handle handle, const ImageTransfer& transfer,
                                const RegisterProgress& progress) {
    const ApplyResult written = TransferImage(channel, handle, transfer, progress);
    if (!Succeeded(written))
        return written;
    return WriteAfterImage(channel, handle);
}

ApplyResult DeviceWriter::WriteAfterImage(FindDev&, hid::Handle) {
    return ApplyResult::Written;
}

bool DeviceWriter::SendLiveFrames(FindDev&, hid::Handle) {
    return true;
}

ApplyResult TransferImage(FindDev& channel, hid::Handle handle, const ImageTransfer& transfer,
                          const RegisterProgress& progress) {
    ChannelTarget target(channel, handle);
    switch (WriteRegisterImage(transfer, target, progress)) {
    case RegisterWriteResult::Written:
        return ApplyResult::Written;
    case RegisterWriteResult::Invalid:
        return ApplyResult::BadSettings;
    case RegisterWriteResult::RunRefused:
        return ApplyResult::DeviceRefused;
    case RegisterWriteResult::SaveRefused:
        return ApplyResult::SaveRefused;
    }
    // Reached only for a value outside the four listed cases; it is reported as a refusal.
    return ApplyResult::DeviceRefused;
}

ApplyResult WriteIdentityAfterImage(FindDev& channel, hid::Handle handle,
                                    const IdentityAfterImage& identity) {
    const IdentityRule& rule = identity.rule;
    // With zeroIdsUnread set, a read that succeeded but gave a 0 id still counts as unread. For
    // example, idsRead true with productId 0 skips the write.
    const bool idsRead =
        identity.idsRead && (!rule.zeroIdsUnread || (identity.productId > 0 && identity.vendorId > 0));
    // A skipped identity write is not a failure: the step still gives Written.
    if (!idsRead) {
        if (rule.unreadNote)
            win::OutputDebugStringA(rule.unreadNote);
        return ApplyResult::Written;
    }
    if (rule.emptyNameSkips && identity.name.IsEmpty())
        return ApplyResult::Written;
    return channel.WriteDevIdentity(handle, rule.nameAddress, identity.name, identity.productId,
                                    identity.vendorId)
               ? ApplyResult::Written
               : ApplyResult::DeviceRefused;
}

ApplyResult RunDeviceWrite(DeviceWriter& writer, FindDev& channel, hid::Handle handle,
                           const RegisterProgress& progress) {
    // Every failing return reports 0, so a progress display never stays at a partial share.
    const auto fail = [&progress](ApplyResult result) {
        if (progress)
            progress(0);
        return result;
    };
    if (!hid::IsValid(handle))
        return fail(ApplyResult::NoDevice);
    // The lock is taken only after the handle check and is held until return, across every step
    // including the identity write.
    hid::DeviceLock lock(handle);
    if (const ApplyResult read = writer.ReadIdentity(channel, handle); !Succeeded(read))
        return fail(read);
    const BuiltImage built = writer.BuildImage();
    if (!Succeeded(built.status))
        return fail(built.status);
    if (const ApplyResult written = writer.Write(channel, handle, built.transfer, progress);
        !Succeeded(written))
        return fail(written);
    if (const auto identity = writer.IdentityToWrite()) {
        if (const ApplyResult written = WriteIdentityAfterImage(channel, handle, *identity);
            !Succeeded(written))
            return fail(written);
    }
    // 100 is reported only here, after the identity write has also succeeded.
    if (progress)
        progress(100);
    return ApplyResult::Written;
}

bool RunLiveFrames(DeviceWriter& writer, FindDev& channel, hid::Handle handle) {
    if (!hid::IsValid(handle))
        return false;
    hid::DeviceLock lock(handle);
    return writer.SendLiveFrames(channel, handle);
}

RegisterProgress SinkProgress(ApplyProgressSink* sink) {
    // The lambda copies the pointer, so the sink must stay alive for as long as the returned
    // function may be called.
    return [sink](int percent) {
        if (sink)
            sink->OnApplyProgress(percent);
    };
}
