#include "account/SerializedData.h"

namespace SerializedData {

FeedbackMessage FeedbackMessage::ErrorReport(std::string_view placeCode, std::string_view message,
                                             std::string_view innerMessage,
                                             std::optional<std::string> from) {
    std::string text;
    text.append(placeCode).append("_").append(message).append("\n\n").append(innerMessage);
    return FeedbackMessage(std::move(text), std::move(from));
}

}  // namespace SerializedData
