// Data packet decoding: whatever decodes encodes back to the very same bytes (a packet has one
// spelling), loads into a client dataset, and reads as text cell by cell.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "kadrix/platform/client_dataset.h"
#include "kadrix/platform/data_packet.h"
#include "kadrix/platform/date_time.h"

using namespace kadrix::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Any double, as a date-time.
    if (size >= sizeof(double)) {
        double when;
        std::memcpy(&when, data, sizeof when);
        const DateParts p = decodeDateTime(when);
        if (p.year < 1 || p.year > 9999 || formatIso(when).size() > 19)
            std::abort();
    }
    const Result<DataPacket> packet = DataPacket::decode(bytes);
    if (!packet)
        return 0;
    const Result<std::string> again = packet->encode();
    if (!again || *again != bytes)
        std::abort();
    ClientDataset ds;
    if (!ds.load(*packet))
        return 0;  // columns SQLite cannot hold, refused whole
    for (ds.first(); !ds.eof(); ds.next())
        for (const PacketColumn& c : ds.columns()) (void)ds.field(c.name).asString();
    return 0;
}
