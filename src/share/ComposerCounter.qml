import QtQuick
import Velari.Shell
import Velari.Share

// How many characters are left; red when the text cannot be posted.
Text {
    required property ShareComposerController controller
    objectName: "numberCountView"
    visible: controller.counterVisible
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignRight
    text: controller.counterText
    color: controller.counterOverLimit ? "red" : Theme.color("ColorGrey_102_key")
    font: Theme.font("FontSmallKey")
}
