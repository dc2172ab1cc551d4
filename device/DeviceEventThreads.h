// The device event threads: the input-report readers (DEVResponse) and the
// event consumer (MacroSendThd). Brisling reads the selected device only;
// Wrenfold reads every present device, each with a reader of its own.
//
// The reader waits in a blocking read of input report 6 on its device's read
// collection, turns button reports into DevEvents for the consumer and, for
// the older device generations, carries out the button's function itself.
// The consumer waits on the event queue, asks the device where the event
// needs it and tells the main window (through the sink) what happened.
//
// Each selection hands the reader a snapshot of what it needs (device id,
// read handle, generation, report length, key-index map); nothing is read
// from the device list while the threads run. A device has one reader at
// most: a reader that is to stop stops at once (its waiting read is called
// off and takes no report, so the report waits for the device's next
// reader), and a device chosen again keeps its reader, or gets back the one
// told to stop that is still running, or a new one once that one has
// ended. Readers and the consumer stop and join.
#pragma once

#include "core/EditionProfile.h"
#include "device/DeviceEventQueue.h"
#include "platform/hid/Hid.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Device key number (K<i>_MAP value) -> button index (i - 1).
using KeyIndexMap = std::map<int, int>;

// Reads "<folder>/Config/DeviceFeature.ini": refills `keyMap` from [KEYMAP]
// K1_MAP..K12_MAP (first insertion of a key number wins) and returns 1 when
// none of the three DPI long-hold features of [Config] is enabled, else 0.
int ReloadDeviceFeatureFlags(const std::filesystem::path& folder, KeyIndexMap& keyMap);

// The keys of a keyboard or pad by "<folder>/Config/Config.ini" (keyboard)
// or "<folder>/Config/config.ini" (pad), section [Config1]:
// key index k = i + 8 * j (row i 0..7, column j 0..19) to its key-down code
// (KD_i_j), and, for a pad (kind 3), the keys whose key-up code (KU_i_j) is 233.
struct DockKeyMap {
    std::map<int, int> keyDown;
    std::vector<int> padKeyUp;
};
DockKeyMap ReadDockKeyMap(const std::filesystem::path& folder, int kind);

// What a button does in the current profile of the selected device.
struct ButtonFunction {
    int code = 0;      // function code (0 = none known)
    bool skip = false; // the button's macro is not to be played in software
};

// The messages the threads send to the main window.
enum class DeviceMessage {
    DpiLevel,      // posted: wParam level + 256 * button index
    Profile,       // posted: wParam profile + 256 * button index
    KeyEvent,      // sent (the thread waits): wParam key
    ConfigChanged, // posted: wParam function code
    ConsumerKey,   // posted: wParam function code
};

// The main window's side of the threads. Every call comes from a reader or
// the consumer thread; implementations reach the UI only by messages.
class DeviceEventSink {
public:
    virtual ~DeviceEventSink() = default;
    virtual void Deliver(DeviceMessage message, int wParam, int devId) = 0;
    // The function of button `buttonIndex` of the device.
    virtual ButtonFunction FunctionOf(int devId, int buttonIndex) = 0;
    // A button bound to a macro was pressed or released (press and release
    // rules of the software macro player).
    virtual void MacroButton(int devId, int buttonIndex, int code, bool pressed) = 0;
    // An older-generation device reports every key released.
    virtual void AllKeysReleased(int devId) = 0;
    virtual void LockWorkstation() = 0;
    // The current write handle of a device (0 when it has none).
    virtual hid::Handle WriteHandleOf(int devId) = 0;
};

// What a reader needs of its device, taken at the selection.
struct ReaderSetup {
    int deviceId = -1;
    hid::Handle readHandle = 0;
    int devType = 0;
    int isStore = 0;
    std::size_t inputLength = 0;  // including the report id byte
    std::filesystem::path folder; // the device's folder (for DeviceFeature.ini)
};

// One reader thread (DEVResponse).
class DeviceReader {
public:
    DeviceReader(const EditionProfile& edition, ReaderSetup setup, std::shared_ptr<const KeyIndexMap> keyMap,
                 bool invertState, DeviceEventQueue& queue, DeviceEventSink& sink);
    ~DeviceReader(); // RequestStop + Join
    DeviceReader(const DeviceReader&) = delete;
    DeviceReader& operator=(const DeviceReader&) = delete;

    // The reader leaves at once: its waiting read is called off and takes no
    // report; a report it is handling is handled first.
    void RequestStop();
    // Calls off a stop that the reader has not acted on: it reads on. False
    // when it has ended or is ending (it reads no more).
    bool KeepReading();
    void Join();
    bool Finished() const { return m_finished; }
    const ReaderSetup& Setup() const { return m_setup; }
    const std::shared_ptr<const KeyIndexMap>& KeyMap() const { return m_keyMap; }

    // Handles one input report as the thread does (tests drive it directly).
    void HandleReport(const std::uint8_t* report, std::size_t length);

private:
    void Run();
    // Whether to read another report (else the reader is ending from now on).
    bool ReadOn();
    void Queue(int type, int value, int extra);
    void RegisterImageButton(int value, int state, int keyNumber);
    void WrenfoldReport(int value, int state);
    void LegacyButton(int value, int state, int keyNumber);

    const EditionProfile& m_edition;
    ReaderSetup m_setup;
    std::shared_ptr<const KeyIndexMap> m_keyMap;
    bool m_invertState;
    DeviceEventQueue& m_queue;
    DeviceEventSink& m_sink;
    std::mutex m_stateMutex; // guards m_stop and m_ending
    bool m_stop = false;
    bool m_ending = false;
    hid::ReadCancel m_cancel;
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};

// The consumer (MacroSendThd) and the reader of the selected device.
class DeviceEventThreads {
public:
    // Events read and handled as the program of `edition` does.
    DeviceEventThreads(const EditionProfile& edition, DeviceEventSink& sink,
                       std::size_t capacity = DeviceEventQueue::kDefaultCapacity);
    ~DeviceEventThreads(); // StopAll

    void StartConsumer();
    // Starts the reader of a selection: the reader of the same handle of the
    // same device reads on (also one told to stop that is still running);
    // any other reader stops. The key-index map is read now, once per
    // selection.
    void SelectDevice(const ReaderSetup& setup);
    // Wrenfold: one reader for every device of `setups`. A device already
    // read through the same handle keeps its reader (also one told to stop
    // that is still running); readers of devices that are no longer listed
    // stop; new devices get a reader, and a mouse's key-index map is read as
    // its reader starts.
    void SetReaders(const std::vector<ReaderSetup>& setups);
    // Stops every reader and the consumer and joins them. A thread may be
    // waiting in a message sent to the caller's thread: the caller gives
    // `whileWaiting`, which handles such sends, and it is called until every
    // thread has finished.
    void StopAll(const std::function<void()>& whileWaiting = {});

    // The key-index map of the current selection (empty before the first).
    std::shared_ptr<const KeyIndexMap> KeyMap() const;
    // Wrenfold: the key-index map of a device's reader (empty when none).
    std::shared_ptr<const KeyIndexMap> KeyMapOf(int deviceId) const;
    // Wrenfold: the devices being read now, in the order given.
    std::vector<int> ReadDevices() const;
    DeviceEventQueue& Queue() { return m_queue; }
    // The consumer's handling of one event (tests drive it directly).
    void Consume(const DevEvent& event);
    // Readers that have not ended (the current ones and those told to stop
    // that are still running).
    std::size_t ReaderCount() const;
    const DeviceReader* CurrentReader() const;

private:
    void ReapFinished();
    // A reader told to stop that reads the device of `setup` through its
    // handle and still runs: it reads on (null when there is none). One of
    // them that is ending is joined.
    std::unique_ptr<DeviceReader> TakeStopping(const ReaderSetup& setup);
    void ConsumeWrenfold(const DevEvent& event);
    // What the consumer knows of a device read in Wrenfold.
    struct ReadDevice {
        int kind = 0;
        std::shared_ptr<const KeyIndexMap> keyMap;
    };

    const EditionProfile& m_edition;
    DeviceEventSink& m_sink;
    DeviceEventQueue m_queue;
    mutable std::mutex m_mutex; // guards the fields below
    std::shared_ptr<const KeyIndexMap> m_keyMap = std::make_shared<KeyIndexMap>();
    std::unique_ptr<DeviceReader> m_current;
    std::vector<std::unique_ptr<DeviceReader>> m_stopping;
    std::vector<std::unique_ptr<DeviceReader>> m_readers; // Wrenfold: one per present device
    std::map<int, ReadDevice> m_readDevices;              // Wrenfold: by device id
    std::thread m_consumer;
    std::atomic<bool> m_consumerFinished{false};
};
