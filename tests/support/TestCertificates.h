#pragma once

// Certificates for the HTTPS test servers, generated once per test process with
// the openssl command into a temporary folder that is removed at exit.
#include <string>

#include "LoopbackServer.h"

namespace brevix::test {

struct CertificateFiles {
    std::string certificate;  // PEM
    std::string privateKey;   // PEM
};

// Paths of the generated files; empty paths when generation failed.
CertificateFiles CertificateFilesFor(Certificate certificate);

// The PEM bundle that trusts kTrusted and kWrongName, not kUntrusted.
std::string TestCaBundle();

// Points BREVIX_CA_BUNDLE at TestCaBundle(); false when it could not be made.
bool TrustTestCertificates();

}  // namespace brevix::test
