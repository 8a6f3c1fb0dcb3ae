#include "src/lib/navigation_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using app::NavigationVerdict;
using shell::web::Url;

struct Case {
  std::string app_address;
  std::string target;
  NavigationVerdict verdict;
};

std::string verdict_name(NavigationVerdict verdict) {
  switch (verdict) {
    case NavigationVerdict::Proceed:
      return "Proceed";
    case NavigationVerdict::HandToSystem:
      return "HandToSystem";
    case NavigationVerdict::Cancel:
      return "Cancel";
  }
  return "?";
}

constexpr auto proceed = NavigationVerdict::Proceed;
constexpr auto hand_over = NavigationVerdict::HandToSystem;
constexpr auto cancel = NavigationVerdict::Cancel;

const std::string dealer = "https://dealer.example.com/";

const std::vector<Case> cases = {
    // The application's own origin, whatever the path, and however the address is written.
    {dealer, "https://dealer.example.com/", proceed},
    {dealer, "https://dealer.example.com/orders/7?tab=items#lines", proceed},
    {dealer, "https://dealer.example.com:443/login", proceed},
    {dealer, "HTTPS://DEALER.Example.COM/page", proceed},
    {dealer, "https://user:secret@dealer.example.com/", proceed},
    // Another origin: other host, subdomain, port or scheme.
    {dealer, "https://sign-in.example.net/authorize?x=1", hand_over},
    {dealer, "https://shop.dealer.example.com/", hand_over},
    {dealer, "https://dealer.example.com:8443/", hand_over},
    {dealer, "http://dealer.example.com/", hand_over},
    // Pages the web view makes itself.
    {dealer, "about:blank", proceed},
    {dealer, "about:srcdoc", proceed},
    {dealer, "blob:https://dealer.example.com/6c0f9c2e-4a7b-4c5f-9a55-0e7c1d2b3a4f", proceed},
    {dealer, "data:text/html,<p>hi</p>", proceed},
    // Schemes of the mail program, the phone and messaging apps go to the system.
    {dealer, "mailto:orders@example.com?subject=Hi", hand_over},
    {dealer, "tel:+911234567890", hand_over},
    {dealer, "whatsapp://send?text=hi", hand_over},
    {dealer, "upi://pay?pa=dealer@bank", hand_over},
    {dealer, "sms:+911234567890", hand_over},
    {dealer, "intent://scan/#Intent;scheme=zxing;end", hand_over},
    // Anything else could make the system launcher run something: cancelled, nothing opened.
    {dealer, "file:///etc/passwd", cancel},
    {dealer, "FILE:///C:/Windows/System32/calc.exe", cancel},
    {dealer, "ms-msdt:/id PCWDiagnostic /skip force", cancel},
    {dealer, "search-ms:query=invoice&crumb=location:\\\\host\\share", cancel},
    {dealer, "in.pellary.dealer://auth?code=abc", cancel},
    {dealer, "javascript:alert(1)", cancel},
    {dealer, "ftp://example.org/", cancel},
    {dealer, "wss://dealer.example.com/socket", cancel},
    // An address overridden to a local development server.
    {"http://localhost:5173", "http://localhost:5173/app/", proceed},
    {"http://localhost:5173", "http://localhost/", hand_over},
    {"http://localhost:5173", "http://127.0.0.1:5173/", hand_over},
    {"http://localhost:5173", dealer, hand_over},
    {"http://localhost:80/", "http://localhost/x", proceed},
    // Hosts are compared in their parsed form.
    {"http://[::1]:8080/", "http://[0:0::1]:8080/x", proceed},
    {"https://bücher.example/", "https://xn--bcher-kva.example/", proceed},
    {"http://127.0.0.1:9000/", "http://2130706433:9000/", proceed},
};

TEST(NavigationGuard, JudgesEachTargetAgainstTheApplicationsOrigin) {
  for (const Case& c : cases) {
    auto app_address = Url::parse(c.app_address);
    auto target = Url::parse(c.target);
    ASSERT_TRUE(app_address.has_value()) << c.app_address;
    ASSERT_TRUE(target.has_value()) << c.target;
    EXPECT_EQ(verdict_name(app::judge_navigation(*app_address, *target)), verdict_name(c.verdict))
        << c.target << " with the application on " << c.app_address;
  }
}

}  // namespace
