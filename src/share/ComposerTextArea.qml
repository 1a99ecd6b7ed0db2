import QtQuick
import QtQuick.Controls.Basic
import Velari.Shell
import Velari.Share

// A composer's text; what the user types goes to the controller, which keeps lines unbroken,
// and the field always shows the controller's text.
TextArea {
    id: field
    required property ShareComposerController controller
    objectName: "contentField"
    background: null
    wrapMode: TextEdit.Wrap
    inputMethodHints: Qt.ImhNoAutoUppercase
    font: Theme.font("FontNormalKey")
    text: controller.text
    onTextChanged: if (text !== controller.text) controller.textEdited(text, cursorPosition)
    Connections {
        target: field.controller
        function onKeyboardDismissRequested() { field.focus = false }
        function onCursorPositionRequested(position) { field.cursorPosition = position }
    }
}
