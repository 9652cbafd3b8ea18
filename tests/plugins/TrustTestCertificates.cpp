// The plug-ins trust what BREVIX_CA_BUNDLE names at the time of each request: point it at
// the test certificates before any test runs, so every test finds them trusted.
#include <gtest/gtest.h>

#include "TestCertificates.h"

namespace brevix::test {
namespace {

class TrustTestCertificatesEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { ASSERT_TRUE(TrustTestCertificates()); }
};

// GoogleTest owns the environment from here on.
[[maybe_unused]] ::testing::Environment* const kTrustEnvironment =
    ::testing::AddGlobalTestEnvironment(new TrustTestCertificatesEnvironment);

}  // namespace
}  // namespace brevix::test
