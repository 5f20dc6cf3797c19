// Playing the desktop ad networks and store as the client's desktop services do.
#pragma once

#include "Support.h"

namespace devserver::test {

inline const std::string kCoinZone = "0b1e0000-0000-4000-8000-000000000003";
inline const std::string kExtraZone = "0b1e0000-0000-4000-8000-000000000004";
inline const std::string kWheelZone = "0b1e0000-0000-4000-8000-000000000005";
inline const std::string kNativeZone = "0b1e0000-0000-4000-8000-000000000001";

// A development server's settings: the desktop store's dialog pays its own orders there.
inline Settings DevSettings() {
    Settings s = LoopbackSettings();
    s.dev = true;
    return s;
}

// Asks for a rewarded video of `zone`; the response id, or "" when none was served.
inline std::string ServeVideo(TestGame& g, FakePeer& p, const std::string& zone) {
    g.Send(p, "DeskAdRequest", R"({"q":1,"z":")" + zone + R"(","k":"rewarded"})");
    auto j = p.Last("DeskAdRequest").Json();
    return j.contains("id") ? j["id"].get<std::string>() : "";
}

inline bool StartVideo(TestGame& g, FakePeer& p, const std::string& id) {
    g.Send(p, "DeskAdShow", R"({"id":")" + id + R"("})");
    return !p.Last("DeskAdShow").Json().contains("e");
}

// Serves, starts and plays a video of `zone` to its end on the manual clock.
inline void WatchVideo(TestGame& g, FakePeer& p, const std::string& zone) {
    std::string id = ServeVideo(g, p, zone);
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(StartVideo(g, p, id));
    g.now += 15'000;
}

// Orders `product` in the desktop store and confirms it; the paid order id.
inline std::string BuyInDesktopStore(TestGame& g, FakePeer& p, const std::string& product) {
    g.Send(p, "DeskStoreOrder", R"({"q":1,"p":")" + product + R"("})");
    auto order = p.Last("DeskStoreOrder").Json();
    EXPECT_TRUE(order.contains("o")) << order.dump();
    std::string id = order.value("o", "");
    g.Send(p, "DeskStoreConfirm", R"({"o":")" + id + R"(","ok":true})");
    EXPECT_FALSE(p.Last("DeskStoreConfirm").Json().contains("e"));
    return id;
}

inline std::string IapRecord(const std::string& order, const std::string& product) {
    return R"({"O":")" + order + R"(","P":")" + product + R"(","S":"bazaar"})";
}

}  // namespace devserver::test
