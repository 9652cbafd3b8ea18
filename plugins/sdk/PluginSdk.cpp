/*
 * Formats a plug-in's description of itself as JSON text, building each member line with one local
 * helper.
 */
#include "PluginSdk.h"

namespace brevix::plugin {

Text FormatInfoText(const InfoFields& fields) {
    const auto member = [](const char* key, const char* value, bool quoted) {
        // The deploy member passes false here, so it appears as a bare JSON true or false.
        const Text quote = quoted ? "\"" : "";
        return Text("    \"") + key + "\": " + quote + value + quote;
    };
    return Text("{\r\n") + member("API", fields.api, true) + ",\r\n" +
           member("Version", fields.version, true) + ",\r\n" + member("Date", fields.date, true) +
           ",\r\n" + member("Author", fields.author, true) + ",\r\n" +
           member("Deploy", fields.deploy ? "true" : "false", false) + "\r\n}";
}

}  // namespace brevix::plugin
