#pragma once
// The operator's words for every failure the broker link meets: libmosquitto's error codes (its
// own texts lack some of them, "Unknown error." for the keep-alive among them), the broker's
// refusal of a connection (MQTT 3.1.1's return codes and MQTT 5's reason codes) and MQTT 5's
// reason codes on a publish. Each is a phrase without a final stop, to stand in a sentence.

#include <string>

namespace sb::feed {

// A libmosquitto error code; saved_errno for MOSQ_ERR_ERRNO.
std::string library_error_words(int code, int saved_errno);

// The broker's answer to CONNECT that is not a success: an MQTT 3.1.1 return code (1 to 5) or
// an MQTT 5 reason code (128 and up).
std::string refusal_words(int code);

// An MQTT 5 reason code of a PUBACK that is not a success.
std::string publish_refusal_words(int code);

}  // namespace sb::feed
