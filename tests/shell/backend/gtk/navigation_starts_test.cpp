// Who started a navigation, from the gesture flag and the Referer alone.
#include "shell/backend/gtk/navigation_starts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using shell::gtk::Initiator;
using shell::gtk::initiator_of;
using shell::gtk::NavigationStart;
using shell::gtk::RecentNavigationStarts;

// An opaque origin among the own ones matches nothing.
const std::vector<shell::web::Origin> kOwn = {
    shell::web::Url::parse("http://localhost:8080")->origin(), shell::web::Origin{}};

// The test expects a gesture to win even with a foreign referrer. A referrer on an own origin
// counts as OwnDocument even when its scheme and host are in capitals. A different port or scheme,
// or an unparsable referrer, gives OtherOrigin, and only an empty referrer gives Unknown.
TEST(NavigationStartsTest, InitiatorFromGestureAndReferrer) {
  struct Case {
    bool gesture;
    std::string referrer;
    Initiator expected;
  };
  const Case cases[] = {
      {true, "http://evil.example/", Initiator::UserGesture},
      {false, "http://localhost:8080/page?x", Initiator::OwnDocument},
      {false, "HTTP://LOCALHOST:8080/", Initiator::OwnDocument},
      {false, "http://localhost:8081/", Initiator::OtherOrigin},
      {false, "https://localhost:8080/", Initiator::OtherOrigin},
      {false, "not a url", Initiator::OtherOrigin},
      {false, "", Initiator::Unknown},
  };
  for (const Case& c : cases) {
    NavigationStart start{"http://target.example/", c.gesture, c.referrer};
    EXPECT_EQ(initiator_of(&start, kOwn), c.expected) << c.referrer;
  }
  // A missing start record also gives Unknown.
  EXPECT_EQ(initiator_of(nullptr, kOwn), Initiator::Unknown);
}

// A blob address is judged by the origin embedded after "blob:". A data address carries no origin
// and is never own.
TEST(NavigationStartsTest, BlobAddressesHaveTheirCreatorsOrigin) {
  EXPECT_TRUE(shell::gtk::on_own_origin("blob:http://localhost:8080/0b1c", kOwn));
  EXPECT_FALSE(shell::gtk::on_own_origin("blob:http://localhost:9/0b1c", kOwn));
  EXPECT_FALSE(shell::gtk::on_own_origin("data:text/plain,x", kOwn));
}

// A second record for the same target is expected to win over the first, which is why
// `user_gesture` reads true.
TEST(NavigationStartsTest, KeepsTheNewestOfABoundedNumber) {
  RecentNavigationStarts starts;
  starts.record({"http://a/", false, "http://first/"});
  starts.record({"http://a/", true, ""});
  ASSERT_NE(starts.find("http://a/"), nullptr);
  EXPECT_TRUE(starts.find("http://a/")->user_gesture);
  // A page that starts many navigations pushes the old ones out instead of growing the record.
  for (int n = 0; n < 1000; ++n) starts.record({"http://flood/" + std::to_string(n), false, ""});
  // After 1000 newer records the old one is gone while the newest remains, so the record holds a
  // bounded number of entries.
  EXPECT_EQ(starts.find("http://a/"), nullptr);
  EXPECT_NE(starts.find("http://flood/999"), nullptr);
}

}  // namespace
