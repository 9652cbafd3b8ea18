#pragma once

// The final reply of a service as the result templates read it.
#include <memory>
#include <optional>
#include <string>

#include "JsonValue.h"
#include "XmlPath.h"

namespace brevix::sxcu {

struct ServiceReply {
    bool received = false;  // false: no reply at all (refused, time-out, TLS failure)
    int status = 0;
    std::string headerBlock;  // status line and header lines, each ended by CR LF
    std::string body;
    std::string finalUrl;  // the address that answered, after redirects

    // The value of the first header line named `name` (any letter case); empty when
    // there is none.
    std::string Header(std::string_view name) const;

    // The body as JSON, parsed on first use; nothing when it is not JSON.
    const Json* BodyJson() const;

    // The body as XML, parsed on first use; nothing when it is not well-formed XML.
    const XmlDocument* BodyXml() const;

  private:
    mutable std::optional<std::optional<Json>> json_;
    mutable std::optional<std::shared_ptr<const XmlDocument>> xml_;
};

}  // namespace brevix::sxcu
