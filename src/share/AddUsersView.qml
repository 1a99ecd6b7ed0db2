import QtQuick
import QtQuick.Controls.Basic
import Velari.Shell
import Velari.Share

// The friend picker: the chosen friends as tokens with the search field after them, and the
// list of the accounts that match what is typed.
Rectangle {
    id: view
    required property AddUsersController controller
    color: Theme.color("ColorGray_243_Key")

    Flickable {
        id: tokenArea
        objectName: "choosedPersonView"
        width: parent.width
        height: view.controller.tokenAreaHeight
        contentHeight: view.controller.tokenContentHeight
        flickableDirection: Flickable.VerticalFlick
        clip: true
        Behavior on height {
            SequentialAnimation {
                PauseAnimation { duration: 200 }
                NumberAnimation { duration: 250; easing.type: Easing.OutQuad }
            }
        }

        Repeater {
            model: view.controller.tokens
            BorderImage {
                required property var modelData
                required property int index
                objectName: "token" + index
                x: modelData.x; y: modelData.y; width: modelData.width; height: 24
                source: modelData.selected ? "image://skin/ImageBGFollowingSelectedButtonKey"
                                           : "image://skin/ImageBGFollowingButtonKey"
                border { left: 3; right: 3; top: 3; bottom: 3 }
                Text {
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width - 6)
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    text: parent.modelData.title
                    color: parent.modelData.selected ? "white" : Theme.color("ColorGray_51_Key")
                    font.pixelSize: 15
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: view.controller.tapToken(parent.index)
                }
            }
        }
        TextField {
            id: searchField
            objectName: "searchField"
            x: view.controller.searchFieldFrame.x
            y: view.controller.searchFieldFrame.y
            width: view.controller.searchFieldFrame.width
            height: view.controller.searchFieldFrame.height
            padding: 0
            background: null
            inputMethodHints: Qt.ImhNoAutoUppercase
            font: Theme.font("FontNormalKey")
            text: view.controller.searchText
            onActiveFocusChanged: if (activeFocus) view.controller.beginEditing()
            onTextEdited: view.controller.searchTextEdited(text)
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Backspace && view.controller.backspaceOnMarker())
                    event.accepted = true
            }
            Keys.onReturnPressed: view.controller.returnPressed()
            Keys.onEnterPressed: view.controller.returnPressed()
        }
    }
    // The screen's own keyboard focus, for the backspace that removes a selected token.
    Item {
        objectName: "tokenKeys"
        focus: view.controller.screenHasFocus
        onFocusChanged: if (focus) forceActiveFocus()
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Backspace) {
                view.controller.deleteBackward()
                event.accepted = true
            }
        }
    }
    Connections {
        target: view.controller
        function onKeyboardDismissRequested() { searchField.focus = false }
        function onSearchFieldFocusRequested() { searchField.forceActiveFocus() }
        function onTokensScrollToBottomRequested() {
            tokenArea.contentY = Math.max(0, tokenArea.contentHeight - tokenArea.height)
        }
    }
    Image {
        id: separator
        objectName: "choosedPersonViewSeparator"
        y: tokenArea.height
        width: parent.width
        source: "image://skin/ImageInviteFollowingSeparatorKey"
    }
    TableListView {
        objectName: "listView"
        y: separator.y + separator.height
        width: parent.width
        height: parent.height - y
        table: view.controller.listView
        delegate: UserListCellView { }
    }
    Text {
        objectName: "noMatchLabel"
        visible: view.controller.noMatchVisible
        y: separator.y + 40
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        text: view.controller.noMatchText
        color: Theme.color("ColorGray_70_Key")
        font: Theme.font("FontNormalKey")
    }
}
