/*
 * Encodes and decodes requests as JSON, and writes the multipart/form-data body of a rebuilt
 * request. The multipart writer appends one block per field in the order given, then a closing
 * boundary; the result is stored as bytes next to the boundary that divides them, in place of the
 * text body. In JSON those bytes become an array of numbers, which decoding checks one by one.
 */
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/Request.h"

#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/JSONInteger.h"

namespace dastrel {

using platform::foundation::Data;
using platform::foundation::decodeOptional;
using platform::foundation::encodeOptional;
using platform::foundation::JSON;

namespace {

JSON encodeBytes(const Data& bytes) {
    JSON array = JSON::array();
    // Reading each byte as unsigned char matters: where char is signed, the byte 0xFF would
    // otherwise go out as -1 instead of 255.
    for (unsigned char byte : bytes) array.push_back(byte);
    return array;
}

Data decodeBytes(const JSON& json) {
    if (!json.is_array()) throw JSON::type_error::create(302, "\"bodyData\" must be an array of bytes", &json);
    Data bytes;
    bytes.reserve(json.size());
    for (const auto& element : json) {
        auto byte = platform::foundation::integerValue<std::uint8_t>(element);
        // One element that yields no byte rejects the whole array, so the data is never shortened
        // without notice.
        if (!byte) throw JSON::type_error::create(302, "\"bodyData\" must be an array of bytes", &json);
        bytes.push_back(static_cast<char>(*byte));
    }
    return bytes;
}

std::map<std::string, std::string> decodeTextMap(const JSON& json, const char* key) {
    const auto& member = json.at(key);
    if (!member.is_object())
        throw JSON::type_error::create(302, std::string("\"") + key + "\" must be an object", &json);
    // The conversion throws when a value is not text: {"page": "2"} is accepted, {"page": 2} is
    // not.
    return member.get<std::map<std::string, std::string>>();
}

// The form-data convention for names inside a quoted header parameter.
std::string escapeHeaderParameter(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '"': escaped += "%22"; break;
            case '\r': escaped += "%0D"; break;
            case '\n': escaped += "%0A"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

// The empty line ends the part's header, and the value starts right after it. The last CR LF
// belongs to the boundary that follows, not to the value.
std::string textFieldString(const std::string& name, const std::string& value, const std::string& boundary) {
    return "--" + boundary + "\r\n" + "Content-Disposition: form-data; name=\"" + escapeHeaderParameter(name) +
           "\"\r\n" + "Content-Type: text/plain; charset=ISO-8859-1\r\n" + "Content-Transfer-Encoding: 8bit\r\n" +
           "\r\n" + value + "\r\n";
}

void appendDataField(Data& body, const MultipartFormField::File& file, const std::string& boundary) {
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + escapeHeaderParameter(file.name) + "\"; filename=\"" +
            escapeHeaderParameter(file.filename) + "\"\r\n";
    // The type is written without escaping, so it must hold no line break; NetworkAdapterPlugin
    // turns such fields away before calling multipartFormRequest.
    body += "Content-Type: " + file.type + "\r\n";
    body += "\r\n";
    body += file.value;
    body += "\r\n";
}

}  // namespace

Request Request::multipartFormRequest(const Request& request, const std::vector<MultipartFormField>& fields,
                                      const std::string& boundary) {
    Data body;
    for (const auto& field : fields) {
        if (const auto* text = std::get_if<MultipartFormField::Text>(&field.kind)) {
            body += textFieldString(text->name, text->value, boundary);
        } else {
            appendDataField(body, std::get<MultipartFormField::File>(field.kind), boundary);
        }
    }
    // The two dashes after the boundary mark the end of the body. With boundary B and two parts,
    // the delimiter lines are --B, --B and --B--.
    body += "--" + boundary + "--";
    // The header fields are copied untouched, so no Content-Type naming the boundary is added
    // here; the boundary travels in its own member.
    return Request(request.method, std::nullopt, request.path, request.queryParams, request.headers, std::nullopt,
                   std::move(body), boundary, request.priority);
}

void to_json(JSON& json, const Request& request) {
    json = JSON::object();
    json["method"] = request.method;
    json["path"] = request.path;
    encodeOptional(json, "host", request.host);
    json["queryParams"] = request.queryParams;
    json["headers"] = request.headers;
    encodeOptional(json, "body", request.body);
    // Bytes are sent as numbers because JSON text has to be valid Unicode, which file contents
    // need not be.
    if (request.bodyData) json["bodyData"] = encodeBytes(*request.bodyData);
    encodeOptional(json, "boundary", request.boundary);
    encodeOptional(json, "priority", request.priority);
    encodeOptional(json, "observabilityContext", request.observabilityContext);
}

void from_json(const JSON& json, Request& request) {
    // Decoding fills a local that is moved over at the very end, so a throw from any member leaves
    // the caller's request as it was.
    Request decoded;
    decoded.method = json.at("method").get<HTTPMethod>();
    decoded.path = json.at("path").get<std::string>();
    decoded.host = decodeOptional<std::string>(json, "host");
    decoded.queryParams = decodeTextMap(json, "queryParams");
    decoded.headers = decodeTextMap(json, "headers");
    decoded.body = decodeOptional<std::string>(json, "body");
    // A null counts as absent, while an empty array gives bytes that are present but empty.
    if (auto it = json.find("bodyData"); it != json.end() && !it->is_null()) decoded.bodyData = decodeBytes(*it);
    decoded.boundary = decodeOptional<std::string>(json, "boundary");
    decoded.priority = decodeOptional<RequestPriority>(json, "priority");
    decoded.observabilityContext = decodeOptional<ObservabilityContext>(json, "observabilityContext");
    request = std::move(decoded);
}

}  // namespace dastrel
