<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>MainWindow</name>
    <message><source>&amp;New</source><translation>&amp;Neu</translation></message>
    <message><source>Create a new solvane configuration file</source><translation>Eine neue Solvane-Konfigurationsdatei anlegen</translation></message>
    <message><source>&amp;New KNX telegram list</source><translation>&amp;Neue KNX-Telegrammliste</translation></message>
    <message><source>Create a new KNX telegram list file</source><translation>Eine neue KNX-Telegrammliste anlegen</translation></message>
    <message><source>&amp;About</source><translation>Ü&amp;ber</translation></message>
    <message><source>Show the application&apos;s About box</source><translation>Informationen über das Programm anzeigen</translation></message>
    <message><source>Help</source><translation>Hilfe</translation></message>
    <message><source>F1</source><translation>F1</translation></message>
    <message><source>Open the manual</source><translation>Das Handbuch öffnen</translation></message>
    <message><source>&amp;Language</source><translation>&amp;Sprache</translation></message>
    <message><source>Open the language dialog</source><translation>Den Sprachdialog öffnen</translation></message>
    <message><source>&amp;File</source><translation>&amp;Datei</translation></message>
    <message><source>&amp;Settings</source><translation>&amp;Einstellungen</translation></message>
    <message><source>?</source><translation>?</translation></message>
    <message><source>File</source><translation>Datei</translation></message>
    <message><source>Link configuration and bus monitor tool for EnOcean and KNX for the Solvane R7x product line</source><translation>Linkkonfigurations- und Busmonitorwerkzeug für EnOcean und KNX für die Produktlinie Solvane R7x</translation></message>
</context>
<context>
    <name>LanguageDialog</name>
    <message><source>Select Application Language</source><translation>Programmsprache wählen</translation></message>
    <message><source>Select Language</source><translation>Sprache wählen</translation></message>
    <message><source>OK</source><translation>OK</translation></message>
    <message><source>Cancel</source><translation>Abbrechen</translation></message>
</context>
<context>
    <name>QObject</name>
    <message><source>Loading ...</source><translation>Lade ...</translation></message>
</context>
</TS>
