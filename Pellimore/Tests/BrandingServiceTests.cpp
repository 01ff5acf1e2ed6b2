/*
 * Tests that the branding service is found in a registry under its identifier, returns the
 * provider set last, and tolerates a replacement during reads. Providers are compared by pointer,
 * so the stub needs no behaviour.
 */
#include "Pellimore/Services/BrandingService/BrandingService.h"
#include "TestSupport/ContractDoubles/ServiceRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace pellimore {
namespace {

// A stub whose instances differ only by address, which is all that the comparisons need.
class NamedBranding : public BrandingProviding {
public:
    void applyBranding(std::any) override {}
    std::shared_ptr<const BarButtonStyling> barButtonStyling() override { return nullptr; }
};

TEST(BrandingServiceTest, IsFoundUnderItsIdentifierAndHandsOutTheProviderItHoldsNow) {
    EXPECT_EQ(BrandingService::serviceIdentifier(), tessaline::ServiceIdentifier("BrandingService", 1));
    const auto first = std::make_shared<NamedBranding>();
    const auto second = std::make_shared<NamedBranding>();
    const auto service = std::make_shared<BrandingService>(first);
    testsupport::ServiceRegistry registry;
    registry.add(BrandingService::serviceIdentifier(), service);
    // Configuring with null must leave the provider from the constructor in place, as the next
    // checks show.
    service->configure(nullptr);

    const auto found = registry.service<BrandingServicing>(tessaline::ServiceIdentifier("BrandingService", 1));
    ASSERT_EQ(found, service);
    EXPECT_EQ(found->branding(), first);
    found->setBranding(second);
    EXPECT_EQ(service->branding(), second);
}

// Readers on one thread while another replaces the provider: each read yields one of the providers, whole.
TEST(BrandingServiceTest, TheProviderCanBeReplacedWhileAnotherThreadReadsIt) {
    const std::shared_ptr<BrandingProviding> providers[] = {std::make_shared<NamedBranding>(),
                                                            std::make_shared<NamedBranding>()};
    BrandingService service(providers[0]);
    std::atomic<bool> done = false;
    std::thread writer([&] {
        for (int round = 0; round < 20'000; ++round) {
            // Alternates the two providers: even rounds set the first, odd rounds the second.
            service.setBranding(providers[round % 2]);
        }
        done = true;
    });
    // A plain int suffices because only the reading thread touches it.
    int unexpected = 0;
    while (!done) {
        const auto read = service.branding();
        unexpected += read != providers[0] && read != providers[1];
    }
    // Joined before the check, since destroying a joinable std::thread ends the program.
    writer.join();
    EXPECT_EQ(unexpected, 0);
}

}  // namespace
}  // namespace pellimore
