import QtQuick
import QtQuick.Controls.Basic
import Velari.Shell

// A search bar: the field and, while searching, its cancel button.
Rectangle {
    id: bar
    property alias text: field.text
    property alias placeholderText: field.placeholderText
    property string cancelText
    property bool searching: false
    signal edited(string text)
    signal began()
    signal searched()
    signal cancelled()

    function focusField() { field.forceActiveFocus() }
    // The keyboard goes with the search, however it ends.
    onSearchingChanged: if (!searching) field.focus = false

    width: 320
    height: 44
    color: Theme.color("ColorGray_243_Key")
    border.color: Theme.color("ColorGray_243_Key")

    TextField {
        id: field
        objectName: "searchField"
        x: 8; y: 7
        width: bar.searching ? bar.width - 80 : bar.width - 16
        height: 30
        inputMethodHints: Qt.ImhNoAutoUppercase
        onTextEdited: bar.edited(text)
        onActiveFocusChanged: if (activeFocus) bar.began()
        onAccepted: bar.searched()
    }
    Rectangle {
        visible: bar.searching
        x: bar.width - 66; y: 7; width: 60; height: 30
        radius: 4
        border.color: "lightgrey"
        BorderImage {
            anchors.fill: parent
            anchors.margins: 1
            source: "image://skin/ImageBGNavbarCityButtonKey"
            border { left: 4; right: 4 }
        }
        Button {
            objectName: "searchCancel"
            anchors.fill: parent
            flat: true
            text: bar.cancelText
            // A flat button's title takes the window's text colour.
            palette.buttonText: Theme.color("ColorGray_51_Key")
            palette.windowText: Theme.color("ColorGray_51_Key")
            onClicked: bar.cancelled()
        }
    }
}
