#include "feed/mqtt_words.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <cstdio>
#include <cstring>

namespace sb::feed {
namespace {

std::string code_text(int code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(code) & 0xFFu);
  return text;
}

// MQTT 5's reason codes that a broker may send on CONNACK, PUBACK or DISCONNECT.
const char* reason_text(int code) {
  switch (code) {
    case MQTT_RC_UNSPECIFIED: return "an unspecified error";
    case MQTT_RC_MALFORMED_PACKET: return "a malformed packet";
    case MQTT_RC_PROTOCOL_ERROR: return "a protocol error";
    case MQTT_RC_IMPLEMENTATION_SPECIFIC: return "an error of the broker's own";
    case MQTT_RC_UNSUPPORTED_PROTOCOL_VERSION: return "the broker does not speak this MQTT version";
    case MQTT_RC_CLIENTID_NOT_VALID: return "the client id is not valid";
    case MQTT_RC_BAD_USERNAME_OR_PASSWORD: return "wrong user name or password";
    case MQTT_RC_NOT_AUTHORIZED: return "not authorised";
    case MQTT_RC_SERVER_UNAVAILABLE: return "the broker is unavailable";
    case MQTT_RC_SERVER_BUSY: return "the broker is busy";
    case MQTT_RC_BANNED: return "this client is banned";
    case MQTT_RC_SERVER_SHUTTING_DOWN: return "the broker is shutting down";
    case MQTT_RC_BAD_AUTHENTICATION_METHOD: return "a bad authentication method";
    case MQTT_RC_KEEP_ALIVE_TIMEOUT: return "the keep-alive ran out";
    case MQTT_RC_SESSION_TAKEN_OVER: return "another client took the session over";
    case MQTT_RC_TOPIC_FILTER_INVALID: return "the topic filter is invalid";
    case MQTT_RC_TOPIC_NAME_INVALID: return "the topic name is invalid";
    case MQTT_RC_PACKET_ID_IN_USE: return "the packet id is in use";
    case MQTT_RC_PACKET_ID_NOT_FOUND: return "the packet id is unknown";
    case MQTT_RC_RECEIVE_MAXIMUM_EXCEEDED: return "too many messages in flight";
    case MQTT_RC_TOPIC_ALIAS_INVALID: return "the topic alias is invalid";
    case MQTT_RC_PACKET_TOO_LARGE: return "the message is too large for the broker";
    case MQTT_RC_MESSAGE_RATE_TOO_HIGH: return "messages come too fast for the broker";
    case MQTT_RC_QUOTA_EXCEEDED: return "the broker's quota is used up";
    case MQTT_RC_ADMINISTRATIVE_ACTION: return "the broker's administrator cut the connection";
    case MQTT_RC_PAYLOAD_FORMAT_INVALID: return "the payload format is invalid";
    case MQTT_RC_RETAIN_NOT_SUPPORTED: return "the broker keeps no retained messages";
    case MQTT_RC_QOS_NOT_SUPPORTED: return "the broker does not take QoS 1";
    case MQTT_RC_USE_ANOTHER_SERVER: return "the broker sends the court to another broker";
    case MQTT_RC_SERVER_MOVED: return "the broker has moved";
    case MQTT_RC_CONNECTION_RATE_EXCEEDED: return "connections come too fast for the broker";
    case MQTT_RC_MAXIMUM_CONNECT_TIME: return "the connection reached the broker's time limit";
    default: return nullptr;
  }
}

}  // namespace

std::string library_error_words(int code, int saved_errno) {
  switch (code) {
    case MOSQ_ERR_SUCCESS: return "no error";
    case MOSQ_ERR_NOMEM: return "out of memory";
    case MOSQ_ERR_PROTOCOL: return "the broker broke the MQTT protocol";
    case MOSQ_ERR_INVAL: return "an invalid setting of the link";
    case MOSQ_ERR_NO_CONN: return "not connected";
    case MOSQ_ERR_CONN_REFUSED: return "the broker refused the connection";
    case MOSQ_ERR_NOT_FOUND: return "not found";
    case MOSQ_ERR_CONN_LOST: return "the connection was lost";
    case MOSQ_ERR_TLS: return "TLS failed";
    case MOSQ_ERR_PAYLOAD_SIZE: return "a message too large for MQTT";
    case MOSQ_ERR_NOT_SUPPORTED: return "not supported by the broker";
    case MOSQ_ERR_AUTH: return "the authentication failed";
    case MOSQ_ERR_ACL_DENIED: return "the broker's access rules deny it";
    case MOSQ_ERR_UNKNOWN: return "an error the library does not know";
    case MOSQ_ERR_ERRNO: return std::strerror(saved_errno);
    case MOSQ_ERR_EAI: return "the broker's name cannot be looked up";
    case MOSQ_ERR_PROXY: return "the proxy failed";
    case MOSQ_ERR_MALFORMED_UTF8: return "a topic that is not valid UTF-8";
    case MOSQ_ERR_KEEPALIVE:
      return "the broker stopped answering (no reply within one and a half keep-alive periods)";
    case MOSQ_ERR_LOOKUP: return "the broker's name cannot be looked up";
    case MOSQ_ERR_MALFORMED_PACKET: return "the broker sent a malformed packet";
    case MOSQ_ERR_DUPLICATE_PROPERTY: return "the broker sent a property twice";
    case MOSQ_ERR_TLS_HANDSHAKE: return "the TLS handshake failed";
    case MOSQ_ERR_QOS_NOT_SUPPORTED: return "the broker does not take QoS 1";
    case MOSQ_ERR_OVERSIZE_PACKET: return "a message larger than the broker takes";
    case MOSQ_ERR_OCSP: return "the certificate's OCSP check failed";
    case MOSQ_ERR_TIMEOUT: return "no answer in time";
    case MOSQ_ERR_RETAIN_NOT_SUPPORTED: return "the broker keeps no retained messages";
    case MOSQ_ERR_TOPIC_ALIAS_INVALID: return "an invalid topic alias";
    case MOSQ_ERR_ADMINISTRATIVE_ACTION: return "the broker's administrator cut the connection";
    case MOSQ_ERR_ALREADY_EXISTS: return "it exists already";
    default: return "libmosquitto error " + std::to_string(code);
  }
}

std::string refusal_words(int code) {
  switch (code) {
    case CONNACK_REFUSED_PROTOCOL_VERSION: return "the broker does not speak this MQTT version";
    case CONNACK_REFUSED_IDENTIFIER_REJECTED: return "the client id is not valid";
    case CONNACK_REFUSED_SERVER_UNAVAILABLE: return "the broker is unavailable";
    case CONNACK_REFUSED_BAD_USERNAME_PASSWORD: return "wrong user name or password";
    case CONNACK_REFUSED_NOT_AUTHORIZED: return "not authorised";
    default: break;
  }
  if (const char* text = reason_text(code)) return text;
  return "refusal " + code_text(code);
}

std::string publish_refusal_words(int code) {
  if (const char* text = reason_text(code)) return text;
  return "reason " + code_text(code);
}

}  // namespace sb::feed
