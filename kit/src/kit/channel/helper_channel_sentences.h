/*
 * The sentences of the helper event channel and its messages, in one table so that both ends of
 * the channel and their tests name the same texts. Each is thrown as a ProfileError.
 */
#pragma once

namespace kit::helper_channel_sentences {

// Transport (helper_frame_decoder, frame_stream, helper_event_channel).
inline constexpr const char *cannotCreate = "Unable to create the connection event channel.";
inline constexpr const char *unavailable = "The SSH verification channel is unavailable.";
inline constexpr const char *cannotSend = "Unable to send the SSH host-key decision.";
inline constexpr const char *cannotRead = "Unable to read connection events.";
inline constexpr const char *bufferLimit = "Event channel exceeded its buffer limit.";
inline constexpr const char *invalidFrameSize = "Invalid event frame size.";
inline constexpr const char *incompleteFrame = "Event channel ended with an incomplete frame.";

// Requests from the helper (helper_message and the SSH request records).
inline constexpr const char *invalidStructured =
    "Invalid structured request on the private SSH helper channel.";
inline constexpr const char *invalidHostKey = "Invalid SSH host-key request on the private helper channel.";
inline constexpr const char *invalidAuthentication =
    "Invalid SSH authentication request on the private helper channel.";

// Authentication answers built by the application.
inline constexpr const char *answerCountChanged = "The authentication response count changed.";
inline constexpr const char *answerNotOneLine =
    "Each authentication response must be one line of at most 4,096 UTF-8 bytes.";
inline constexpr const char *answersTooLarge = "The authentication response is too large.";

// The helper's side: a message too large for one frame, and a frame from the application that
// is none of its replies or requests.
inline constexpr const char *messageTooLarge = "The message is too large for the helper event channel.";
inline constexpr const char *invalidReply = "Invalid reply on the private SSH helper channel.";

} // namespace kit::helper_channel_sentences
